/*
 * Chooses and runs the HUD's single context action button. DecideHudAction maps the robot's
 * activity, fire target, cell and surroundings to a code from 1 to 13, or 0 for none, by fixed
 * priority. UpdateHudAction stores the code in the shared MenuDataGameMain, plays the button's
 * Begin or End animation when the code changes from or to 0, and refreshes the text and picture
 * through SetHudActionLook. PressHudAction acts on the stored code: it sends a request or opens
 * and closes a dialog. For dialog actions, paired codes mean open and close.
 */
#include "game/screens/HudActionButton.h"

#include "game/client/Client.h"
#include "game/client/RequestSenders.h"
#include "game/model/Entity.h"
#include "game/model/EntityDisabled.h"
#include "game/model/EntityPrototype.h"
#include "game/model/LocationPrototype.h"
#include "game/model/Object.h"
#include "game/model/Robot.h"
#include "game/model/RobotPrototype.h"
#include "game/screens/MenuDataGameMain.h"
#include "game/ui/DialogButton.h"
#include "game/ui/DialogImage.h"
#include "game/ui/DialogItem.h"
#include "game/ui/DialogManager.h"
#include "game/ui/DialogText.h"
#include "game/client/Interface.h"
#include "game/model/Nation.h"
#include "game/world/World.h"
#include "game/world/WorldManager.h"

#include <cmath>

using DlgWrk::MenuDataGameMain;

namespace {

// Fire targets farther than this offer no robot action.
constexpr float kRobotActionReach = 330.0f;
// Prototype flag bits tested with HasFlags, cell bits tested against HudCellFlags, the deposit
// parameter read for its remaining amount, and the nation relation value taken as friendly.
constexpr uint32_t kFlagNoUnmount = 0x200;
constexpr uint32_t kFlagTeleportFirst = 0x80;
constexpr uint32_t kHudActionButtonCellRepair = 0x04;
constexpr uint32_t kCellUpgrade = 0x100;
constexpr uint32_t kParamDepositAmount = 4;
constexpr int32_t kFriendly = 2;

enum PictureGroup { kNormal, kCity, kTeleport, kDeposit, kRepair, kUpgrade };

// A code's localization key for the button text, its picture group, and its tooltip key.
struct ActionRow {
    const char* text;
    PictureGroup group;
    const char* tooltip;
};

// Codes 1 to 13.
const ActionRow kActions[] = {
    {"game_action_enter_loc", kCity, "tooltip_enter_loc"},
    {"game_action_exit_loc", kCity, "tooltip_exit_loc"},
    {"game_action_extract", kDeposit, "tooltip_extract"},
    {"game_action_extract_cancel", kDeposit, "tooltip_extract_cancel"},
    {"game_action_teleport", kTeleport, "tooltip_teleport"},
    {"game_action_teleport_cancel", kTeleport, "tooltip_teleport_cancel"},
    {"game_action_repair", kRepair, "tooltip_action_repair"},
    {"game_action_repair_cancel", kRepair, "tooltip_action_repair_cancel"},
    {"game_action_upgrade", kUpgrade, "tooltip_action_upgrade"},
    {"game_action_upgrade_cancel", kUpgrade, "tooltip_action_upgrade_cancel"},
    {"game_action_unmount", kUpgrade, "tooltip_action_unmount"},
    {"game_action_repair", kRepair, "tooltip_action_restore"},
    {"game_action_repair_cancel", kRepair, "tooltip_action_restore_cancel"},
};
constexpr int32_t kActionCount = static_cast<int32_t>(sizeof kActions / sizeof kActions[0]);

// Worked example: code 1 gives kActions[0] ("game_action_enter_loc"). Codes 0 and 14 give null,
// which SetHudActionLook shows as empty text and the normal picture.
const ActionRow* rowOf(int32_t code)
{
    return code >= 1 && code <= kActionCount ? &kActions[code - 1] : nullptr;
}

// Planar distance with z ignored. Worked example: (0,0) to (300,400) is 500, beyond the 330 reach.
// Non-objects give infinity, so every reach test fails for them.
float distance(const Entity& a, const Entity& b)
{
    if (!a.IsObject() || !b.IsObject())
        return INFINITY;
    const engine::Vec3& p = static_cast<const Object&>(a).GetPosition();
    const engine::Vec3& q = static_cast<const Object&>(b).GetPosition();
    return std::sqrt((p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y));
}

int32_t locationType(const Entity* location)
{
    const auto* prototype = location ? dynamic_cast<const LocationPrototype*>(location->GetPrototype()) : nullptr;
    return prototype ? prototype->GetLocationType() : LocationPrototype::kTypeNone;
}

// Rules 3 and 4 of the decision: the fire target may be unmounted.
bool mayUnmount(const Interface& view, const Entity& robot, const Entity* target)
{
    if (!target || !target->IsRobot())
        return false;
    if (!IsEntityDisabled(target) && target->GetPrototype() && !target->GetPrototype()->HasFlags(kFlagNoUnmount)
        && target->GetDisplayName() == robot.GetDisplayName() && distance(robot, *target) < kRobotActionReach)
        return true;
    return view.adminUnlocked != 0;
}

bool friendlyWorld(const Entity& robot)
{
    const World* world = World::From(robot.GetWorld());
    // The robot's nation is read from one of its params. The world is friendly only when that
    // nation's relation to the world's nation is kFriendly.
    const Nation* nation = GetNation(Entity::ParamToInt(robot.GetParam(0x20000000)));
    return world && nation && nation->GetRelation(world->GetWorldNation()) == kFriendly;
}

// lit picks the second picture of the pair, used while the button is active. kNormal has a single
// picture. Without a client, 0 is returned.
int32_t pictureOfHudActionButton(PictureGroup group, bool lit)
{
    if (!GlobalClient)
        return 0;
    const RenderSettings::GameDataPictures& p = GlobalClient->renderSettings.gameData;
    switch (group) {
    case kCity:
        return lit ? p.cityActionA : p.cityAction;
    case kTeleport:
        return lit ? p.teleportActionA : p.teleportAction;
    case kDeposit:
        return lit ? p.depositActionA : p.depositAction;
    case kRepair:
        return lit ? p.repairActionA : p.repairAction;
    case kUpgrade:
        return lit ? p.upgradeActionA : p.upgradeAction;
    case kNormal:
    default:
        return p.normalAction;
    }
}

// Avoids restarting a frame that is already playing.
void playUnlessCurrent(DialogAnimation& animation, const char* frame)
{
    const DialogAnimationFrame* current = animation.GetCurrentFrame();
    if (!current || current->name != frame)
        animation.PlayFrame(frame);
}

void toggle(DialogManager& manager, const char* dialog, bool open, intptr_t parameter = 0)
{
    if (open)
        manager.OpenDialog(dialog, parameter);
    else
        manager.CloseDialog(dialog);
}

// Both hooks look the shared state up at call time and do nothing without a game dialog.
void onActionClick(DialogItem*, intptr_t)
{
    if (MenuDataGameMain* s = DlgWrk::MenuDataGameMainInstance; s && s->gameDialog)
        PressHudAction(*s);
}

void onActionHover(DialogItem*, intptr_t)
{
    if (MenuDataGameMain* s = DlgWrk::MenuDataGameMainInstance; s && s->gameDialog)
        SetHudActionLook(*s);
}

} // namespace

// Worked example: origin 0, cell size 64 and x = 130 give cellX 2 and centre 2*64+32 = 160. The
// centres are written before the negative-cell check, so they are set even when 0 is returned.
uint32_t HudCellFlags(World& world, const Entity& robot, float* centreX, float* centreY)
{
    if (!robot.IsObject())
        return 0;
    const engine::Vec3& at = static_cast<const Object&>(robot).GetPosition();
    LayerGrid& grid = world.GetLayerGrid();
    const int32_t size = static_cast<int32_t>(grid.GetCellSize());
    if (size <= 0)
        return 0;
    const int32_t cellX = (static_cast<int32_t>(at.x) - grid.GetOriginX()) / size;
    const int32_t cellY = (static_cast<int32_t>(at.y) - grid.GetOriginY()) / size;
    if (centreX)
        *centreX = static_cast<float>(grid.GetOriginX() + cellX * size + size / 2);
    if (centreY)
        *centreY = static_cast<float>(grid.GetOriginY() + cellY * size + size / 2);
    if (cellX < 0 || cellY < 0)
        return 0;
    const uint32_t* cell = grid.GetCell(static_cast<uint32_t>(cellX), static_cast<uint32_t>(cellY));
    return cell ? *cell : 0;
}

// Priority from first to last: the robot's own teleport or extraction (cancel codes 6 and 4), a
// restorable disabled robot target in reach, unmount, the repair or upgrade cell in a friendly
// world, a location, a deposit, and finally exit when contained.
int32_t DecideHudAction(Interface& view, Entity& robot, const DialogManager& manager)
{
    if (robot.IsRobot()) {
        const int32_t activity = static_cast<const Robot&>(robot).GetTimedStateKind();
        if (activity == Robot::kTeleportation)
            return 6;
        if (activity == Robot::kExtraction)
            return 4;
    }
    const Entity* target = view.fireTarget != 0 ? GetEntityByHandle(view.fireTarget) : nullptr;
    if (target && target->IsRobot() && IsEntityDisabled(target)) {
        const auto* prototype = static_cast<const Robot*>(target)->GetRobotPrototype();
        if (prototype && prototype->GetRestoreRequirements() != 0 && distance(robot, *target) < kRobotActionReach)
            return manager.IsOpen("Restore") ? 13 : 12;
    }
    if (mayUnmount(view, robot, target))
        return 11;
    World* world = GetWorldManager() ? GetWorldManager()->GetCurrentWorld() : nullptr;
    if (world && friendlyWorld(robot)) {
        const uint32_t flags = HudCellFlags(*world, robot);
        // Repair is tested first, so a cell with both bits offers repair.
        if ((flags & kHudActionButtonCellRepair) != 0)
            return manager.IsOpen("Repair") ? 8 : 7;
        if ((flags & kCellUpgrade) != 0)
            return manager.IsOpen("UpgradeRobot") ? 10 : 9;
    }
    if (const Entity* location = view.FindLocationAtRobot()) {
        const int32_t type = locationType(location);
        // A location of any other type gives 0, and deposits are then not checked.
        return type == LocationPrototype::kTypeCity ? 1 : type == LocationPrototype::kTypeTeleport ? 5 : 0;
    }
    if (const Entity* deposit = view.FindDepositNearRobot())
        return Entity::ParamToInt(deposit->GetParam(kParamDepositAmount)) != 0 ? 3 : 0;
    return robot.IsContained() ? 2 : 0;
}

void UpdateHudAction(MenuDataGameMain& s)
{
    Entity* robot = GlobalClient ? GlobalClient->interface.GetRobot() : nullptr;
    if (!robot || !s.manager)
        return;
    // A code that is unchanged costs no look update.
    const int32_t code = DecideHudAction(GlobalClient->interface, *robot, *s.manager);
    if (code == s.actionCode)
        return;
    if (code == 0)
        playUnlessCurrent(s.data.action, "End");
    // Switching between two non-zero codes plays neither animation, only the look changes.
    if (s.actionCode == 0)
        playUnlessCurrent(s.data.action, "Begin");
    s.actionCode = code;
    SetHudActionLook(s);
}

void SetHudActionLook(MenuDataGameMain& s)
{
    const ActionRow* row = rowOf(s.actionCode);
    // The text is cleared and laid out again even when there is no row, which leaves it empty.
    if (DialogText* text = s.items.actionText ? s.items.actionText->AsText() : nullptr) {
        text->ClearText();
        if (row && s.manager)
            text->AppendText(s.manager->GetLocalization().Get(row->text));
        text->Relayout();
    }
    DialogImage* image = s.items.actionImage ? s.items.actionImage->AsImage() : nullptr;
    if (!image)
        return;
    const DialogButton* button = s.items.action ? s.items.action->AsButton() : nullptr;
    // The hover hook calls this too, so the picture can turn lit without the code changing.
    const bool lit = button && button->GetState() == DialogButton::kActive;
    image->SetShader(row ? pictureOfHudActionButton(row->group, lit) : pictureOfHudActionButton(kNormal, false));
}

void PressHudAction(MenuDataGameMain& s)
{
    Interface* view = GlobalClient ? &GlobalClient->interface : nullptr;
    Entity* robot = view ? view->GetRobot() : nullptr;
    // Every action is the robot's: an offer left from a robot that went
    // does nothing.
    if (!robot || !s.manager)
        return;
    DialogManager& manager = *s.manager;
    // Acts on the stored code without deciding again. Only code 11 re-checks its condition,
    // because the fire target may have changed since.
    switch (s.actionCode) {
    case 1:
    case 2: {
        const Entity* location = view->FindLocationAtRobot();
        // Code 2 (exit) normally finds no city, so handle 0 is sent. Codes 1 and 2 share the one
        // request.
        SendEnterLocation(locationType(location) == LocationPrototype::kTypeCity ? location->GetHandle() : 0);
        break;
    }
    case 3:
        SendExtract();
        break;
    case 4:
    case 6:
        // Cancelling a teleport and cancelling an extraction send the same request.
        SendRobotAction236();
        break;
    case 5: {
        const Entity* location = view->FindLocationAtRobot();
        if (!location)
            break;
        // A location with this flag opens or closes the dialog with its handle instead of
        // teleporting at once.
        if (location->GetPrototype() && location->GetPrototype()->HasFlags(kFlagTeleportFirst))
            toggle(manager, "LocTeleportBeforeLocation", !manager.IsOpen("LocTeleportBeforeLocation"),
                   static_cast<intptr_t>(location->GetHandle()));
        else
            SendTeleport(locationType(location) == LocationPrototype::kTypeTeleport ? location->GetHandle() : 0);
        break;
    }
    case 7:
    case 8:
        // Code 7 opens Repair and code 8 closes it. Codes 9, 10, 12 and 13 follow the same
        // pattern.
        toggle(manager, "Repair", s.actionCode == 7);
        break;
    case 9:
    case 10:
        toggle(manager, "UpgradeRobot", s.actionCode == 9);
        break;
    case 11: {
        const Entity* target = view->fireTarget != 0 ? GetEntityByHandle(view->fireTarget) : nullptr;
        if (mayUnmount(*view, *robot, target))
            SendNearRobotAction(target->GetHandle());
        break;
    }
    case 12:
    case 13:
        toggle(manager, "Restore", s.actionCode == 12);
        break;
    default:
        break;
    }
}

// Null for code 0 or any code outside 1 to 13.
const char* HudActionTooltipKey(int32_t code)
{
    const ActionRow* row = rowOf(code);
    return row ? row->tooltip : nullptr;
}

void InstallHudActionHooks(MenuDataGameMain& s)
{
    // Without an action item, no hooks are set and the button never reacts.
    if (DialogItem* action = s.items.action) {
        action->SetHook(DialogButton::kHookClicked, onActionClick);
        action->SetHook(DialogButton::kHookHover, onActionHover);
    }
}
