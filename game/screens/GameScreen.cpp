/*
 * Runs the game view's HUD. Menu_Game is the dialog worker: on open it binds the shared
 * MenuDataGameMain instance to the dialog, finds the named items, sets up animations, observers,
 * music and chat, and on close clears all of it again. Each tick updates the cursor, the zone
 * indicators, the bars for the robot's life, energy and load, the hero's experience and two weapon
 * records, and the compass. Observers of the hero, the robot and the world report to observedGame,
 * which rebinds, flashes buttons or switches to the location view. The free Flash and Check
 * functions act only while openHudGame finds the dialog bound, which is between its open and close
 * events.
 */
#include "game/screens/GameScreen.h"

#include "game/base/FormatChecked.h"
#include "game/client/Client.h"
#include "game/client/RequestSenders.h"
#include "game/model/Entity.h"
#include "game/model/EntityPrototype.h"
#include "game/model/HeroStats.h"
#include "game/model/Item.h"
#include "game/model/ItemPlace.h"
#include "game/model/ItemPrototype.h"
#include "game/client/ObserverDialog.h"
#include "game/model/Robot.h"
#include "game/model/SubjectEvents.h"
#include "game/screens/FindDescendant.h"
#include "game/screens/HudActionButton.h"
#include "game/screens/HudAmmunition.h"
#include "game/screens/HudChat.h"
#include "game/screens/HudInvitations.h"
#include "game/screens/MenuDataGameMain.h"
#include "game/screens/Minimap.h"
#include "game/screens/ParamsPanels.h"
#include "game/screens/ScreenWorkers.h"
#include "game/ui/DialogButton.h"
#include "game/ui/DialogImage.h"
#include "game/ui/DialogItem.h"
#include "game/ui/DialogManager.h"
#include "game/ui/DialogProgress.h"
#include "game/ui/DialogText.h"
#include "game/ui/DialogTextField.h"
#include "game/ui/ChatMessage.h"
#include "game/client/Interface.h"
#include "game/world/World.h"
#include "game/world/WorldManager.h"

#include "engine/base/EventKeyboard.h"

#include <algorithm>
#include <cmath>

using DlgWrk::MenuDataGameMain;

namespace {

// Parameter indices passed to GetParam and ApplyModifiers on entities and items.
constexpr uint32_t kParamLife = 2;
constexpr int kParamLifeLimit = 28;
constexpr uint32_t kParamEnergy = 8;
constexpr int kParamEnergyLimit = 27;
constexpr int kGameParamLoad = 25;
constexpr int kParamLoadLimit1 = 23;
constexpr int kParamLoadLimit2 = 24;
constexpr int kParamReloadTime = 44;
constexpr uint32_t kHeroLevel = 32;
constexpr uint32_t kHeroExperience = 64;
constexpr uint32_t kHeroInsurance = 0x400000;
// Prototype flags tested with HasFlags; the two are combined when picking the cursor.
constexpr uint32_t kFlagDestroyed = 0x400;
constexpr uint32_t kFlagNoTarget = 0x10000;
// Cursor ids written to the manager's defaultCursor.
constexpr int32_t kCursorDefault = 2;
constexpr int32_t kCursorEnemy = 150;
constexpr int32_t kHudMusic = 6;
// A new zone name stays for kZoneNameTicks ticks and fades out over the last kZoneNameFadeTicks of
// them.
constexpr int32_t kZoneNameTicks = 100;
constexpr int32_t kZoneNameFadeTicks = 50;
// Key codes compared with the event argument in Menu_Game's key events.
constexpr int32_t kGameKeyEnter = 164;
constexpr int32_t kGameKeyKeypadEnter = 35;
constexpr int32_t kKeyQ = 140;
constexpr int32_t kKeyW = 146;
constexpr int32_t kKeyE = 128;
constexpr int32_t kInsuranceChannel = 7;
// The ammunition slot of each weapon slot: 14 for 8, 15 for 9.
constexpr int32_t kGameAmmunitionSlotOffset = 6;

// The shared colour table's 6 green, 7 light red and 8 yellow.
const engine::Color4F kColorGreen{100.0f / 255.0f, 250.0f / 255.0f, 100.0f / 255.0f, 1.0f};
const engine::Color4F kColorLightRed{1.0f, 150.0f / 255.0f, 150.0f / 255.0f, 1.0f};
const engine::Color4F kColorYellow{250.0f / 255.0f, 250.0f / 255.0f, 100.0f / 255.0f, 1.0f};

// The zone tests of the indicators, and the cell flag each also lights on.
using ZoneTest = const Zone* (ZoneList::*)(int32_t, int32_t) const;
// One indicator is lit by an enabled zone found by test at the robot's cell, or by cellFlag set in
// that cell's flags. Either part may be absent: a null test or a zero flag.
struct ZoneIndicator {
    ZoneTest test;
    uint32_t cellFlag;
};
// The last entry has no zone test and lights only on its cell flag. The two entries with flag 0
// light only on their zones.
const ZoneIndicator kZoneIndicators[MenuDataGameMain::kZonePlayers] = {
    {&ZoneList::FindSafeZone, 0x08},       {&ZoneList::FindPvpZone, 0x10},
    {&ZoneList::FindNoTeleportZone, 0x20}, {&ZoneList::FindNoEnterGameZone, 0x40},
    {&ZoneList::FindConstCrimeZone, 0},    {&ZoneList::FindNoRechargeZone, 0},
    {nullptr, 0x80},
};

// Non-null only while a game dialog is bound, so calls made outside the game view do nothing.
MenuDataGameMain* openHudGame()
{
    MenuDataGameMain* s = DlgWrk::MenuDataGameMainInstance;
    return s && s->gameDialog ? s : nullptr;
}

Interface* gameInterfaceGame()
{
    return GlobalClient ? &GlobalClient->interface : nullptr;
}

DialogButton* asButtonGame(DialogItem* item)
{
    return item ? item->AsButton() : nullptr;
}

// A null item, or one that is not a progress bar, is ignored.
void setBar(DialogItem* item, double value)
{
    if (auto* bar = dynamic_cast<DialogProgress*>(item))
        bar->SetValue(static_cast<float>(value));
}

bool isOpen(const char* dialog)
{
    return GlobalClient && GlobalClient->dialogManager.IsOpen(dialog);
}

// Opens the dialog if it is closed, or closes it if it is open; without a client, nothing happens.
void toggleDialog(const char* dialog)
{
    if (!GlobalClient)
        return;
    DialogManager& manager = GlobalClient->dialogManager;
    if (manager.IsOpen(dialog))
        manager.CloseDialog(dialog);
    else
        manager.OpenDialog(dialog);
}

void startFlash(DialogItem* item)
{
    if (DialogButton* button = asButtonGame(item))
        button->StartFlash();
}

Entity* hudHero()
{
    Interface* view = gameInterfaceGame();
    return view ? view->GetHero() : nullptr;
}

Entity* hudRobot()
{
    Interface* view = gameInterfaceGame();
    return view ? view->GetRobot() : nullptr;
}

World* firstWorld()
{
    WorldManager* worlds = GetWorldManager();
    return worlds ? worlds->GetCurrentWorld() : nullptr;
}

// --- the indicators

void showZoneName(MenuDataGameMain& s, const Entity* robot)
{
    // Named zones are looked up at the robot's position, truncated to integers.
    World* world = firstWorld();
    if (!world || !robot || !robot->IsObject())
        return;
    const engine::Vec3& at = static_cast<const Object*>(robot)->GetPosition();
    const Zone* zone = world->GetZones().FindNamedZone(static_cast<int32_t>(at.x), static_cast<int32_t>(at.y));
    // Leaving every named zone resets shownZone, so coming back into the same zone shows its name
    // again.
    if (!zone) {
        s.shownZone = -1;
        return;
    }
    // Moving inside the zone already shown does not restart its name.
    if (zone->id == s.shownZone)
        return;
    s.shownZone = zone->id;
    // The fade restarts at full opacity, because the text may still be mid-fade from the last
    // zone.
    s.zoneNameFade = kZoneNameTicks;
    SetItemVisible(s.items.zoneName, true);
    if (DialogText* text = s.items.zoneName ? s.items.zoneName->AsText() : nullptr) {
        engine::Color4F color = text->GetTextColor();
        color.a = 1.0f;
        text->SetColor(color);
        text->SetReadyText(zone->name);
        text->Relayout();
    }
}

void fadeZoneName(MenuDataGameMain& s)
{
    // The counter is decremented before the check, so a name set to 100 ticks is hidden on the
    // hundredth call.
    if (--s.zoneNameFade <= 0) {
        s.zoneNameFade = 0;
        SetItemVisible(s.items.zoneName, false);
        return;
    }
    DialogText* text = s.items.zoneName ? s.items.zoneName->AsText() : nullptr;
    if (!text)
        return;
    engine::Color4F color = text->GetTextColor();
    // Opacity stays full until fewer than 50 ticks remain, then falls linearly: 25 ticks left
    // gives 25 × 2 / 100 = 0.5.
    color.a = s.zoneNameFade < kZoneNameFadeTicks ? static_cast<float>(s.zoneNameFade) * 2.0f / 100.0f : 1.0f;
    text->SetColor(color);
    text->Relayout();
}

void updateLoad(MenuDataGameMain& s, const Entity* robot)
{
    if (!robot || !GlobalClient)
        return;
    const float load = static_cast<float>(robot->ApplyModifiers(kGameParamLoad, 0.0, 1));
    // The limit is the larger of the two limit parameters.
    const float limit = static_cast<float>(std::max(robot->ApplyModifiers(kParamLoadLimit1, 0.0, 1),
                                                    robot->ApplyModifiers(kParamLoadLimit2, 0.0, 1)));
    // Both values are cached, so the picture and bar change only when load or limit changes.
    if (load == s.load && limit == s.loadLimit)
        return;
    const float ratio = HudRatio(load, limit);
    const RenderSettings::GameDataPictures& pictures = GlobalClient->renderSettings.gameData;
    // With a limit of 0, HudRatio gives 0; a load of 5 is still full, so it takes the full picture
    // and a bar of 1.
    const bool full = load >= limit;
    if (DialogImage* image = s.items.capacity ? s.items.capacity->AsImage() : nullptr)
        image->SetShader(ratio < 0.6f && !full ? pictures.capacitySmall
                         : ratio < 1.0f && !full ? pictures.capacityMiddle
                                                  : pictures.capacityFull);
    setBar(s.items.capacity, load > limit ? 1.0f : ratio);
    s.load = load;
    s.loadLimit = limit;
}

void updateExperience(MenuDataGameMain& s, const Entity* hero)
{
    if (!hero)
        return;
    setBar(s.items.experience, HudExperienceRatio(Entity::ParamToInt(hero->GetParam(kHeroLevel)),
                                                  hero->GetParam(kHeroExperience)));
}

void updateWeaponRecord(const DlgWrk::HudWeaponRecord& record, const Robot* robot)
{
    const Item* weapon = robot ? robot->GetSlotItem(record.slot) : nullptr;
    if (!weapon) {
        setBar(record.reload, 0.0);
        setBar(record.health, 0.0);
        setBar(record.ammunition, 0.0);
        return;
    }
    const ItemPrototype* weaponPrototype = weapon->GetItemPrototype();
    // The reload time is in milliseconds; a negative value counts as 0 before it is converted to
    // ticks.
    const uint32_t reloadTicks = MsToTicks(static_cast<uint32_t>(
        std::max(0, Entity::ParamToInt(weapon->ApplyModifiers(kParamReloadTime, 0.0, 1)))));
    // With no reload time or no cooldown left, the bar is full. With 10 reload ticks and 4
    // cooldown ticks left, it shows 1 − 4/10 = 0.6.
    double reload = 1.0;
    if (reloadTicks != 0 && weapon->GetCooldown() != 0)
        reload = 1.0 - static_cast<double>(weapon->GetCooldown()) / reloadTicks;
    setBar(record.reload, std::clamp(reload, 0.0, 1.0));

    // A weapon with no life left still shows 3 percent, so its bar never looks empty.
    const double health = std::max(HudRatio(weapon->GetParam(kParamLife), weapon->ApplyModifiers(kParamLifeLimit, 0.0, 1)),
                                   0.03f);
    setBar(record.health, std::clamp(health, 0.0, 1.0));
    if (DialogImage* image = record.health ? record.health->AsImage() : nullptr; image && GlobalClient) {
        const RenderSettings::GameDataPictures& pictures = GlobalClient->renderSettings.gameData;
        // The health picture is below 0.2 small, below 0.4 middle, otherwise full; it is set only
        // when it differs.
        const int32_t picture = health < 0.2 ? pictures.healthSmall : health < 0.4 ? pictures.healthMiddle : pictures.healthFull;
        if (image->shader != picture)
            image->SetShader(picture);
    }

    const Item* counted = weapon;
    // Ammunition is counted from the matching ammunition slot when that item has the same weapon
    // type as the weapon. Otherwise the weapon's own magazine is counted, for example 15 of 30 →
    // 0.5.
    if (const Item* loaded = robot->GetSlotItem(record.slot + kGameAmmunitionSlotOffset); loaded && weaponPrototype
        && loaded->GetItemPrototype()
        && loaded->GetItemPrototype()->GetWeaponType() == weaponPrototype->GetWeaponType())
        counted = loaded;
    const ItemPrototype* countedPrototype = counted->GetItemPrototype();
    const int32_t capacity = countedPrototype ? countedPrototype->GetMagazineSize() : 0;
    const int32_t count = counted->GetMagazineCount();
    // An empty magazine of no size shows empty; any count in it shows full.
    setBar(record.ammunition, capacity > 0 ? std::clamp(static_cast<double>(count) / capacity, 0.0, 1.0)
                                           : count > 0 ? 1.0 : 0.0);
}

// The holder and the picture in it: a hidden holder alone still lets its
// children draw.
void showZoneIndicator(DialogItem* indicator, bool shown)
{
    if (shown)
        indicator->Show();
    else
        indicator->Hide();
}

void updateZoneIndicators(MenuDataGameMain& s, const Interface& view, const Entity* robot)
{
    World* world = firstWorld();
    for (int i = 0; i < MenuDataGameMain::kZonePlayers; ++i) {
        DialogItem* indicator = s.items.zones[i];
        if (!indicator)
            continue;
        bool on = false;
        // In the location view `on` stays false, so a lit indicator goes out. Outside it, without
        // a world or robot, the indicator keeps its state.
        if (view.viewMode != Interface::kViewLocation && world && robot) {
            float x = 0.0f;
            float y = 0.0f;
            // The cell flags are read again for every indicator, and the x, y they return give the
            // point for the zone test.
            const uint32_t flags = HudCellFlags(*world, *robot, &x, &y);
            const ZoneIndicator& rule = kZoneIndicators[i];
            const Zone* zone = rule.test ? (world->GetZones().*rule.test)(static_cast<int32_t>(x), static_cast<int32_t>(y))
                                         : nullptr;
            on = (zone && zone->enable) || (rule.cellFlag != 0 && (flags & rule.cellFlag) != 0);
        } else if (view.viewMode != Interface::kViewLocation) {
            continue;
        }
        // userPointer holds each indicator's lit state as 0 or 1 between ticks.
        const bool wasOn = indicator->userPointer != nullptr;
        if (on == wasOn)
            continue;
        indicator->userPointer = reinterpret_cast<void*>(static_cast<intptr_t>(on ? 1 : 0));
        DialogAnimation& animation = s.data.zones[i];
        const char* frame = on ? "Begin" : "End";
        DialogAnimationFrame* current = animation.GetCurrentFrame();
        // If the wanted frame is already current, it is not restarted, so a quick off-on does not
        // jump the animation.
        if (!current || current->name != frame)
            animation.PlayFrame(frame);
    }
    // A holder parked above the top edge still shows where the interface
    // is drawn below a margin, so an indicator that is off is hidden once
    // its climb has ended.
    for (int i = 0; i < MenuDataGameMain::kZonePlayers; ++i) {
        DialogAnimation& animation = s.data.zones[i];
        animation.Update();
        if (DialogItem* indicator = s.items.zones[i])
            showZoneIndicator(indicator, indicator->userPointer != nullptr || animation.IsPlaying());
    }
}

void updateCompass(MenuDataGameMain& s, const Interface& view)
{
    DialogImage* compass = s.items.compass ? s.items.compass->AsImage() : nullptr;
    if (!compass)
        return;
    // The heading comes from the camera's right vector. Its length includes z, but only x and y
    // are scaled by it.
    float x = view.camera.right[0];
    float y = view.camera.right[1];
    const float z = view.camera.right[2];
    const float length = std::sqrt(x * x + y * y + z * z);
    // Near-zero vectors are left unscaled, so x stays near 0 and the heading near a quarter turn.
    if (length >= 2e-37f) {
        x /= length;
        y /= length;
    }
    const float cosine = std::clamp(x, -1.0f, 1.0f);
    // acos covers only 0 to π, so a negative y mirrors the angle into π to 2π. For right =
    // (0,−1,0) that gives 3π/2, drawn as −270 degrees.
    const float heading = y >= 0.0f ? std::acos(cosine) : 2.0f * static_cast<float>(M_PI) - std::acos(cosine);
    const float degrees = heading * -180.0f / static_cast<float>(M_PI);
    // The image is redrawn only when the angle changes.
    if (degrees != compass->angle) {
        compass->angle = degrees;
        compass->Invalidate();
    }
}

void updateCursor(MenuDataGameMain& s, Interface& view, const Entity* robot)
{
    DialogManager& manager = *s.manager;
    int32_t cursor = kCursorDefault;
    const Entity* marked = view.GetMarkedEntity();
    // The enemy cursor needs a marked robot that is not the player's, whose prototype fails
    // HasFlags on the two flags, while the pointer is over the item whose id is one past the game
    // dialog's.
    if (marked && marked->IsRobot() && marked != robot && marked->GetPrototype()
        && !marked->GetPrototype()->HasFlags(kFlagDestroyed | kFlagNoTarget) && s.gameDialog
        && manager.hoveredId == s.gameDialog->id + 1)
        cursor = kCursorEnemy;
    manager.defaultCursor = cursor;
}

void tickGame(MenuDataGameMain& s)
{
    // The cursor and action animations update every tick, even without a robot. The invitation
    // expiry runs only while the query panel is the current panel.
    Interface* view = gameInterfaceGame();
    if (!view || !s.manager)
        return;
    Entity* robot = view->GetRobot();
    Entity* hero = view->GetHero();
    updateCursor(s, *view, robot);
    UpdateHudAction(s);
    s.data.commands.Update();
    s.data.action.Update();
    if (s.currentPanel && s.currentPanel == s.items.queryPanel)
        ExpireInvites(s);
    if (robot) {
        updateZoneIndicators(s, *view, robot);
        // The life bar keeps a 5 percent floor; the energy bar has none.
        setBar(s.items.robotHp, std::max(HudRatio(robot->GetParam(kParamLife), robot->ApplyModifiers(kParamLifeLimit, 0.0, 1)),
                                         0.05f));
        setBar(s.items.robotEnergy, HudRatio(robot->GetParam(kParamEnergy), robot->ApplyModifiers(kParamEnergyLimit, 0.0, 1)));
        updateLoad(s, robot);
    }
    updateExperience(s, hero);
    if (s.zoneNameFade > 0)
        fadeZoneName(s);
    UpdateKeepAlive(s.lastAliveTime);
    if (view->viewMode != Interface::kViewLocation)
        view->UpdateWeaponStats();
    if (robot && robot->IsRobot()) {
        for (const DlgWrk::HudWeaponRecord& record : s.weapons)
            updateWeaponRecord(record, static_cast<Robot*>(robot));
    }
    UpdateQuickSelect(s);
    // Visibility follows the interface's autoFire flag and changes only when the two disagree.
    if (DialogItem* autoFire = s.items.autoFire) {
        const bool hidden = (autoFire->flags & DialogItem::kFlagHidden) != 0;
        if (view->autoFire && hidden)
            autoFire->Show();
        else if (!view->autoFire && !hidden)
            autoFire->Hide();
    }
    updateCompass(s, *view);
}

// --- opening and closing

void findItemsGame(MenuDataGameMain& s, DialogItem* root)
{
    MenuDataGameMain::Items& it = s.items;
    // Resetting first leaves null every item the layout lacks. FindNamedChild returns null for a
    // null parent, so nested lookups under a missing group also stay null.
    it = {};
    it.toolTips = FindNamedChild(root, "ToolTips");
    it.zoneName = FindNamedChild(root, "ZoneName");
    it.compass = FindNamedChild(root, "MapCompas");
    it.capacity = FindNamedChild(root, "Capacity");
    it.frameCapacity = FindNamedChild(it.capacity, "FrameRobotCapacity");
    it.robotHp = FindNamedChild(root, "RobotHP");
    it.frameRobotHp = FindNamedChild(it.robotHp, "FrameRobotHP");
    it.robotEnergy = FindNamedChild(root, "RobotEnrg");
    it.frameRobotEnergy = FindNamedChild(it.robotEnergy, "FrameRobotEnrg");
    it.experience = FindNamedChild(root, "ExpProgress");
    it.autoFire = FindNamedChild(root, "AutoFire");
    it.openInvCargo = FindNamedChild(root, "OpenInvCrg");
    it.openInvInst = FindNamedChild(root, "OpenInvInst");
    it.openWorldMap = FindNamedChild(root, "OpenWorldMap");
    it.heroParams = FindNamedChild(root, "HeroParams");
    it.robotParams = FindNamedChild(root, "RobotParams");
    it.quests = FindNamedChild(root, "Quests");
    it.help = FindNamedChild(root, "Help");
    it.poll = FindNamedChild(root, "Poll");
    for (int i = 0; i < MenuDataGameMain::kZonePlayers; ++i)
        it.zones[i] = FindNamedChild(root, FormatChecked("Zone%02d", i + 1).c_str());
    FindInvitationItems(s, root);
    it.actionGroup = FindNamedChild(root, "ActionGroup");
    it.actionText = FindNamedChild(it.actionGroup, "ActionText");
    it.actionImage = FindNamedChild(it.actionGroup, "ActionImage");
    it.action = FindNamedChild(it.actionGroup, "Action");
    it.chat = FindNamedChild(root, "Chat");
    s.chatInput = FindNamedChild(it.chat, "Message");
    s.chatDisplay = FindNamedChild(it.chat, "ChatDisplay");
    it.openHistory = FindNamedChild(it.chat, "OpenHistory");
    it.changeNotification = FindNamedChild(it.chat, "ChangeNotification");
    it.send = FindNamedChild(it.chat, "Send");
    it.chatShaderBack = FindNamedChild(it.chat, "ChatShaderBack");
    it.flagsChannel = FindNamedChild(it.chat, "FlagsChannel");
    it.selectChannel = FindNamedChild(it.chat, "SelectChannel");
    for (int i = 0; i < MenuDataGameMain::kChannels; ++i) {
        const std::string name = FormatChecked("Ch%i", i + 1);
        it.channelFlags[i] = FindNamedChild(it.flagsChannel, name.c_str());
        it.channelSelects[i] = FindNamedChild(it.selectChannel, name.c_str());
    }
    const char* const weaponGroups[2] = {"Weapon1", "Weapon2"};
    for (int i = 0; i < 2; ++i) {
        DialogItem* group = FindNamedChild(root, weaponGroups[i]);
        // The two weapon records watch equipment slots 8 and 9; their ammunition slots are these
        // plus kGameAmmunitionSlotOffset.
        s.weapons[i] = {FindNamedChild(group, "Health"), FindNamedChild(group, "Reload"), FindNamedChild(group, "Ammunition"),
                        FindNamedChild(group, "Weapon"), 8 + i};
    }
    it.bulletsSelect = FindNamedChild(root, "BulletsSelect");
    it.selProt = FindNamedChild(it.bulletsSelect, "SelProt");
    for (int i = 0; i < MenuDataGameMain::kChoices; ++i)
        it.choices[i] = FindNamedChild(it.bulletsSelect, FormatChecked("Sel_%i", i).c_str());
}

// The initial offsets move the item relative to where it is now, so its resting place is its
// layout position plus those deltas.
void bindAnimation(DialogAnimation& animation, DialogItem* item)
{
    animation.item = item;
    animation.Stop();
    if (item)
        item->MoveBy(animation.deltaXPosInit, animation.deltaYPosInit, true);
}

void bindRobotObserver(MenuDataGameMain& s)
{
    Entity* robot = hudRobot();
    // A robot observer is made only when none exists, so repeated refreshes do not stack
    // observers.
    if (!s.robotObserver && robot && s.gameDialog)
        s.robotObserver = std::make_unique<ObserverDialog>(robot, s.gameDialog->id);
}

void openLocationWhenContained(MenuDataGameMain& s)
{
    Entity* robot = hudRobot();
    Interface* view = gameInterfaceGame();
    if (robot && view && robot->IsContained()) {
        s.manager->OpenDialog("Location");
        view->viewMode = Interface::kViewLocation;
    }
}

void refreshGame(MenuDataGameMain& s)
{
    bindRobotObserver(s);
    // The weapon items around the pictures follow the robot and set the
    // pictures: they bind to a new robot and show its weapons.
    for (const DlgWrk::HudWeaponRecord& record : s.weapons) {
        // Each record's weapon picture sits inside the item that receives the events, found
        // through the picture's parentId.
        DialogItem* weaponItem = record.weapon ? s.manager->FindItem(record.weapon->parentId) : nullptr;
        if (!weaponItem || !weaponItem->IsLive())
            continue;
        weaponItem->Call(kEventRefresh, 0, 0);
        weaponItem->Call(kEventObservedChange, kActiveContentEntered, 0);
    }
}

void onScreenButton(DialogItem* item, intptr_t);

void installScreenHooks(MenuDataGameMain& s)
{
    MenuDataGameMain::Items& it = s.items;
    for (DialogItem* button : {it.openInvCargo, it.openInvInst, it.openWorldMap, it.heroParams, it.robotParams,
                               it.quests, it.help, it.poll}) {
        if (button)
            button->SetHook(DialogButton::kHookClicked, onScreenButton);
    }
}

void appendInsuranceLine(MenuDataGameMain& s, const Entity* hero)
{
    if (!hero || !s.chatDisplay || !GlobalClient)
        return;
    // A line of the values channel, formatted as every chat line; the
    // percent pair ends as one "%" on the screen.
    ChatMessage message(ChatMessage::kLine, kInsuranceChannel, 0);
    // The hero's insurance parameter, as an integer, is the only format argument.
    message.text = FormatChecked(GlobalClient->dialogManager.GetLocalization().Get("chat_insurance"),
                                 Entity::ParamToInt(hero->GetParam(kHeroInsurance)));
    std::string line;
    GlobalClient->renderSettings.FormatChatMessage(message, line);
    AddHudChatMessage(line);
}

void openGame(MenuDataGameMain& s, DialogItem* root)
{
    Interface* view = gameInterfaceGame();
    Entity* hero = hudHero();
    Entity* robot = hudRobot();
    s.gameDialog = root;
    s.searchRoot = root;
    s.manager = root->manager;
    // A new game view: the map's centre and its last markers, whose draw
    // commands point at pictures the render settings may have loaded anew
    // since, belong to the last one.
    Minimap::Instance().Reset();
    // Items must be found before the animation data is initialised and bound to them, and before
    // any hook or bar uses them.
    findItemsGame(s, root);
    s.data.Init(*s.manager);
    bindAnimation(s.data.commands, s.items.commandsPanel);
    bindAnimation(s.data.action, s.items.actionGroup);
    s.currentPanel = nullptr;
    s.pendingPanel = nullptr;
    for (int i = 0; i < MenuDataGameMain::kZonePlayers; ++i) {
        bindAnimation(s.data.zones[i], s.items.zones[i]);
        // Parked above the top edge; hidden until it lights up.
        if (DialogItem* indicator = s.items.zones[i])
            showZoneIndicator(indicator, indicator->userPointer != nullptr);
    }
    // The action group stays in view when the action was kept from before.
    if (s.actionCode != 0 && s.items.actionGroup)
        s.data.action.PlayFrame("Begin");

    // Observers from an earlier opening are dropped before new ones are made for the current hero,
    // robot and world.
    s.heroObserver.reset();
    s.robotObserver.reset();
    s.worldObserver.reset();
    if (robot)
        s.robotObserver = std::make_unique<ObserverDialog>(robot, root->id);
    if (hero)
        s.heroObserver = std::make_unique<ObserverDialog>(hero, root->id);
    if (World* world = firstWorld())
        s.worldObserver = std::make_unique<ObserverDialog>(world, root->id);

    // musicId is set to −1 here, so the check below starts the HUD music unless a step in between
    // sets it.
    s.musicId = -1;
    s.shownZone = -1;
    s.zoneNameFade = 0;
    SetItemVisible(s.items.zoneName, false);
    s.load = 0.0f;
    s.loadLimit = 0.0f;
    updateLoad(s, robot);
    s.latestInviteKind = 1;
    s.queryTab = MenuDataGameMain::kNoQueryTab;
    ClearTradeInvite(s);
    ClearPartyInvite(s);
    ClearClanInvite(s);
    OpenHudChat(s);
    installScreenHooks(s);
    InstallInvitationHooks(s);
    InstallHudActionHooks(s);

    openLocationWhenContained(s);
    // A robot that is already destroyed when the screen opens goes through the destroyed path with
    // container 0.
    if (robot && robot->GetPrototype() && robot->GetPrototype()->HasFlags(kFlagDestroyed) && view)
        view->OnRobotDestroyed(0);
    if (s.musicId < 0)
        s.musicId = s.manager->PlayMusic(kHudMusic);
    if (GlobalClient)
        s.lastAliveTime = GlobalClient->gameClock;
    showZoneName(s, robot);
    updateExperience(s, hero);
    // The start message opens once; the flag is cleared first, so later openings skip it.
    if (view && view->newPlayerFlag) {
        view->newPlayerFlag = 0;
        s.manager->OpenDialog("StartMsg");
    }
    OpenInvitationPanels(s);
    OpenQuickSelect(s);
    if (s.items.autoFire)
        s.items.autoFire->Hide();
    appendInsuranceLine(s, hero);
    refreshGame(s);
}

void closeGame(MenuDataGameMain& s)
{
    // Everything bound in openGame is released. Clearing gameDialog makes openHudGame return null,
    // so outside Flash and Check calls do nothing after this.
    s.worldObserver.reset();
    s.heroObserver.reset();
    s.robotObserver.reset();
    StopMusic();
    s.musicId = 0;
    s.gameDialog = nullptr;
    s.searchRoot = nullptr;
    s.chatDisplay = nullptr;
    s.chatInput = nullptr;
    s.items = {};
    s.weapons[0] = {};
    s.weapons[1] = {};
    s.currentPanel = nullptr;
    s.pendingPanel = nullptr;
    // The animations lose their items before they are stopped.
    s.data.commands.item = nullptr;
    s.data.action.item = nullptr;
    for (DialogAnimation& zone : s.data.zones)
        zone.item = nullptr;
    s.data.commands.Stop();
    for (DialogAnimation& zone : s.data.zones)
        zone.Stop();
    s.data.action.Stop();
}

// --- tooltips

bool writeTooltipGame(MenuDataGameMain& s, DialogText& text, int32_t itemId)
{
    const MenuDataGameMain::Items& it = s.items;
    const DialogItem* item = s.manager->FindItem(itemId);
    if (!item)
        return false;
    const LocalizationTable& words = s.manager->GetLocalization();
    Entity* robot = hudRobot();
    if (item == it.openInvCargo) {
        text.AppendText(words.Get(isOpen("InvCargo") ? "tooltip_exit_cargo" : "tooltip_open_cargo"));
        return true;
    }
    if (item == it.openInvInst) {
        text.AppendText(words.Get(isOpen("InvInst") ? "tooltip_exit_inst" : "tooltip_open_inst"));
        return true;
    }
    if (item == it.capacity) {
        // Green when below 0.6 of the limit, yellow from 0.6 (a load of 70 of 100), and light red
        // with the full text once the load exceeds the limit.
        const engine::Color4F* colour = &kColorGreen;
        if (s.load > s.loadLimit) {
            text.AppendText(words.Get("tooltip_capacity_full"));
            colour = &kColorLightRed;
        } else {
            text.AppendText(words.Get("tooltip_capacity"));
            if (HudRatio(s.load, s.loadLimit) >= 0.6f)
                colour = &kColorYellow;
        }
        // Brackets and the limit stay green; only the load figure takes the chosen colour.
        text.AppendColor(kColorGreen);
        text.AppendText(" [");
        text.AppendColor(*colour);
        text.AppendText("%d/", Entity::ParamToInt(s.load));
        text.AppendColor(kColorGreen);
        text.AppendText("%d]", Entity::ParamToInt(s.loadLimit));
        return true;
    }
    if (item == it.action) {
        if (const char* key = HudActionTooltipKey(s.actionCode))
            text.AppendText(words.Get(key));
        return true;
    }
    if (item == it.robotHp && robot) {
        text.AppendText(words.Get("tooltip_life"), Entity::ParamToInt(robot->GetParam(kParamLife)),
                        Entity::ParamToInt(robot->ApplyModifiers(kParamLifeLimit, 0.0, 1)));
        return true;
    }
    if (item == it.robotEnergy && robot) {
        text.AppendText(words.Get("tooltip_energy"), Entity::ParamToInt(robot->GetParam(kParamEnergy)),
                        Entity::ParamToInt(robot->ApplyModifiers(kParamEnergyLimit, 0.0, 1)));
        return true;
    }
    if (item == it.experience) {
        const auto* bar = dynamic_cast<const DialogProgress*>(item);
        // The experience figure is the bar's own value as a percentage, so it matches what the bar
        // shows.
        text.AppendText(words.Get("tooltip_exp"), static_cast<double>(bar ? bar->GetValue() : 0.0f) * 100.0);
        return true;
    }
    return false;
}

// --- observed changes

void observedGame(MenuDataGameMain& s, int event, const ObserverRecord* record)
{
    if (!record)
        return;
    Interface* view = gameInterfaceGame();
    const Observer* observer = record->observer;
    // The source of an event is found by comparing its observer with the three held ones.
    const bool fromHero = observer == s.heroObserver.get();
    const bool fromRobot = observer == s.robotObserver.get();
    const bool fromWorld = observer == s.worldObserver.get();
    Entity* robot = hudRobot();
    switch (event) {
    case kSubjectDestroyed:
        if (fromHero)
            s.heroObserver.reset();
        if (fromWorld)
            s.worldObserver.reset();
        if (fromRobot) {
            s.robotObserver.reset();
            // The robot still stands as the player's while it tells of its
            // end: binding to it again would hear the same end forever.
            if (view && view->viewMode != Interface::kViewNone && robot != reinterpret_cast<const Entity*>(record->a))
                refreshGame(s);
        }
        break;
    case kEntityChanged:
        // Bit 0x100 of a hero change flashes the hero parameters button.
        if (fromHero && (static_cast<uint32_t>(record->a) & 0x100) != 0)
            FlashHeroParamsButton();
        break;
    case kObjectMoved:
        // The record's a carries the moved entity; only the player's robot updates the zone name.
        if (robot && reinterpret_cast<const Entity*>(record->a) == robot)
            showZoneName(s, robot);
        break;
    case kActivePlaceChanged:
        if (fromHero && robot && view) {
            // The record's a carries the item place; its container, or 0 without a place, goes to
            // OnRobotDestroyed.
            if (robot->GetPrototype() && robot->GetPrototype()->HasFlags(kFlagDestroyed)) {
                const auto* place = reinterpret_cast<const ItemPlace*>(record->a);
                view->OnRobotDestroyed(place ? static_cast<intptr_t>(place->container) : 0);
            } else {
                view->CloseRobotDeathDialog();
            }
        }
        // A change of place for either may put the robot in a container, which switches to the
        // location view.
        if (fromHero || fromRobot)
            openLocationWhenContained(s);
        break;
    default:
        break;
    }
}

// --- buttons

void onScreenButton(DialogItem* item, intptr_t)
{
    MenuDataGameMain* s = openHudGame();
    if (!s)
        return;
    const MenuDataGameMain::Items& it = s->items;
    if (item == it.openInvCargo)
        toggleDialog("InvCargo");
    else if (item == it.openInvInst)
        toggleDialog("InvInst");
    else if (item == it.openWorldMap)
        toggleDialog("GlobalMap");
    else if (item == it.quests)
        toggleDialog("Quests");
    else if (item == it.help)
        toggleDialog("Help");
    else if (item == it.poll)
        toggleDialog("Poll");
    else if (item == it.heroParams) {
        // With the robot's screen open, it slides out and the hero's opens
        // after it.
        if (isOpen("ParamsHero") || !isOpen("ParamsRobot"))
            ToggleHeroParams(*s->manager);
        else
            SwitchToHeroParams(*s->manager);
    } else if (item == it.robotParams) {
        // This mirrors the hero button: it toggles unless the hero screen is open and the robot
        // screen is closed, in which case it switches.
        if (isOpen("ParamsRobot") || !isOpen("ParamsHero"))
            ToggleRobotParams(*s->manager);
        else
            SwitchToRobotParams(*s->manager);
    }
}

// One parameter screen's button checked, the other's not and its screen
// closed.
void checkParamsButton(MenuDataGameMain& s, DialogItem* checked, DialogItem* unchecked, const char* otherScreen)
{
    // A missing or non-button item is skipped, but the other screen is still closed.
    if (DialogButton* button = asButtonGame(checked))
        button->SetChecked();
    if (DialogButton* button = asButtonGame(unchecked))
        button->ClearChecked();
    if (isOpen(otherScreen))
        s.manager->CloseDialog(otherScreen);
}

} // namespace

// Gives 0 for a limit that is not positive, including NaN, or for any infinite value. Otherwise
// the ratio is clamped: 30 of 120 gives 0.25, −5 of 10 gives 0.
float HudRatio(double value, double limit)
{
    if (!(limit > 0.0) || !std::isfinite(value) || !std::isfinite(limit))
        return 0.0f;
    return static_cast<float>(std::clamp(value / limit, 0.0, 1.0));
}

float HudExperienceRatio(int32_t level, double experience)
{
    // The level is clamped so both level and level − 1 index the threshold table.
    level = std::clamp(level, 1, kLevelTableSize - 1);
    int lowerIndex = level - 1;
    double lower = HeroLevelThreshold(lowerIndex);
    const double upper = HeroLevelThreshold(level);
    // The lower threshold steps down while it still exceeds the experience. With thresholds 100 at
    // index 2 and 300 at index 3, level 3 and 200 experience give 0.5.
    while (lower > experience && lowerIndex > 0)
        lower = HeroLevelThreshold(--lowerIndex);
    return HudRatio(experience - lower, upper - lower);
}

void FlashRobotHPFrame(int32_t damage)
{
    MenuDataGameMain* s = openHudGame();
    Entity* robot = hudRobot();
    if (!s || !robot)
        return;
    const double life = robot->GetParam(kParamLife);
    // The frame flashes only when one hit takes more than a tenth of the current life. At 200
    // life, 25 damage flashes; 20 does not.
    if (life > 0.0 && static_cast<double>(damage) / life > 0.1)
        startFlash(s->items.frameRobotHp);
}

void FlashRobotEnergyFrame()
{
    if (MenuDataGameMain* s = openHudGame())
        startFlash(s->items.frameRobotEnergy);
}

void FlashRobotCapacityFrame()
{
    if (MenuDataGameMain* s = openHudGame())
        startFlash(s->items.frameCapacity);
}

void FlashQuestsButton()
{
    MenuDataGameMain* s = openHudGame();
    if (s && !isOpen("Quests"))
        startFlash(s->items.quests);
}

void FlashHeroParamsButton()
{
    MenuDataGameMain* s = openHudGame();
    if (!s || isOpen("ParamsHero"))
        return;
    // RestartFlash is used, so repeated hero changes start the flash over.
    if (DialogButton* button = asButtonGame(s->items.heroParams))
        button->RestartFlash();
}

void CheckHeroParamsButton()
{
    if (MenuDataGameMain* s = openHudGame())
        checkParamsButton(*s, s->items.heroParams, s->items.robotParams, "ParamsRobot");
}

void CheckRobotParamsButton()
{
    if (MenuDataGameMain* s = openHudGame())
        checkParamsButton(*s, s->items.robotParams, s->items.heroParams, "ParamsHero");
}

int32_t Menu_Game(DialogItem* item, uint32_t event, intptr_t a, intptr_t p)
{
    MenuDataGameMain* s = DlgWrk::MenuDataGameMainInstance;
    Interface* view = gameInterfaceGame();
    // With no view mode, every event but closing goes to the default worker, so the close still
    // unbinds the screen.
    if (!s || !view || (view->viewMode == Interface::kViewNone && event != kEventClosing))
        return DialogItemDefaultWorker(item, event, a, p);
    switch (event) {
    case kEventOpened:
        openGame(*s, item);
        break;
    case kEventRefresh:
        if (s->gameDialog)
            refreshGame(*s);
        break;
    case kEventClosing:
        // Closing and ticks act only for the dialog bound in openGame.
        if (s->gameDialog == item)
            closeGame(*s);
        break;
    case kEventTick:
        if (s->gameDialog == item)
            tickGame(*s);
        break;
    case kEventWheelBack:
    case kEventWheelForward:
        return view->OnWorldMouse(event, reinterpret_cast<const PointerEvent*>(a)) ? kHandled : kNotHandled;
    case kEventKeyDown:
    case kEventKeyRepeat: {
        // The interface sees keys first. The HUD shortcuts below run only when it does not handle
        // them, and still return not handled.
        if (view->OnKey(event, static_cast<int32_t>(a)))
            return kHandled;
        const int32_t key = static_cast<int32_t>(a);
        if (key == kGameKeyEnter || key == kGameKeyKeypadEnter) {
            FocusHudChatInput();
        } else if (key == kKeyQ) {
            // Q and W pick from the quick select for slots 8 and 9; E presses the action button
            // through its click hook.
            QuickSelect(*s, 8);
        } else if (key == kKeyW) {
            QuickSelect(*s, 9);
        } else if (key == kKeyE && s->items.action) {
            s->items.action->CallHook(DialogButton::kHookClicked, 0);
        }
        return kNotHandled;
    }
    case kEventReport:
        if (a == kEventPointerEntered || a == kEventPointerLeft) {
            // Pointer entry and exit reports go to the tooltip item's own worker when it has one.
            if (s->items.toolTips && s->items.toolTips->worker)
                return s->items.toolTips->worker(s->items.toolTips, kEventReport, a, p);
            return kNotHandled;
        }
        // Escape in the chat input clears the text and is taken as handled.
        if (a == kReportEscape && s->chatInput && p == s->chatInput->id) {
            if (DialogTextField* field = s->chatInput->AsTextField())
                field->ClearText();
            return kHandled;
        }
        break;
    case kEventTooltipQuery:
        if (s->gameDialog)
            return writeTooltipGame(*s, *reinterpret_cast<DialogText*>(a), static_cast<int32_t>(p)) ? 1 : 0;
        return 0;
    case kEventScreenQuery:
        if (a == 4)
            return 0;
        break;
    case kEventObservedChange:
        if (s->gameDialog)
            observedGame(*s, static_cast<int>(a), reinterpret_cast<const ObserverRecord*>(p));
        // Observed changes are reported as handled even when no game dialog is bound.
        return kHandled;
    default:
        break;
    }
    return DialogItemDefaultWorker(item, event, a, p);
}
