/*
 * Runs the robot upgrade screen through Menu_UpgradeRobot, which works on the single
 * MenuDataUpgradeRobotMain instance. Opening binds the named children and the requirement rows,
 * hooks the list and the upgrade button, observes the robot, and lists each quality whose maximum
 * level is nonzero. Choosing a row sends a request for that quality. The answer comes back as a
 * screen query with kQueryUpgradeData and is shown by showUpgradeRobot, which enables the upgrade
 * button only when every cost and requirement is met. Each tick checks the robot's cell, observer
 * notices refill or close the screen, and closing drops the bindings.
 */
#include "game/client/Client.h"
#include "game/client/RequestSenders.h"
#include "game/model/Entity.h"
#include "game/model/Hero.h"
#include "game/model/Item.h"
#include "game/model/ItemPrototype.h"
#include "game/model/ModifierPrototype.h"
#include "game/client/ObserverDialog.h"
#include "game/model/ParamBonus.h"
#include "game/model/PrototypesManager.h"
#include "game/model/Robot.h"
#include "game/model/SubjectEvents.h"
#include "game/screens/FindDescendant.h"
#include "game/screens/HudActionButton.h"
#include "game/screens/InventoryScreen.h"
#include "game/screens/MenuDataUpgradeRobotMain.h"
#include "game/screens/ParamsPanels.h"
#include "game/screens/RequirementRows.h"
#include "game/screens/ScreenWorkers.h"
#include "game/screens/SkillTables.h"
#include "game/screens/UpgradeScreens.h"
#include "game/ui/DialogButton.h"
#include "game/ui/DialogEvents.h"
#include "game/ui/DialogImage.h"
#include "game/ui/DialogItem.h"
#include "game/ui/DialogList.h"
#include "game/ui/DialogManager.h"
#include "game/ui/DialogText.h"
#include "game/client/Interface.h"
#include "game/ui/TextReplace.h"
#include "game/ui/UpgradeRequirements.h"
#include "game/world/WorldManager.h"

#include <algorithm>
#include <memory>
#include <vector>

// The robot upgrade screen ("UpgradeRobot"), open while the player's robot
// stands on an upgrade cell: the robot's levelled qualities, the price of
// the chosen one's next level (231, answered by 140) and the upgrade (230).
// The levels live on the item in the robot's equipment slot 13.

using DlgWrk::MenuDataUpgradeRobotMain;

namespace {

// The bit of HudCellFlags for the robot's cell that must stay set, or the tick closes the screen.
constexpr uint32_t kUpgradeCell = 0x100;
constexpr int kLevelSlot = 13;

// The robot's qualities by upgrade slot, in the order the list shows them:
// health, armour, shield, capacity, speed.
constexpr int32_t kQualities[] = {15, 13, 14, 17, 16};
// The range that qualityKey accepts; any slot outside it shows the "empty" key.
constexpr int32_t kFirstQuality = 13;
constexpr int32_t kLastQuality = 17;

// Returns null once the root is gone or dead, so list and button hooks that fire after closing do
// nothing.
MenuDataUpgradeRobotMain* openScreenUpgradeRobot()
{
    MenuDataUpgradeRobotMain* s = DlgWrk::MenuDataUpgradeRobotMainInstance;
    return s && s->root && s->root->IsLive() ? s : nullptr;
}

// Null without a client or when the interface's robot entity does not report itself as a robot.
Robot* playerRobotUpgradeRobot()
{
    Entity* robot = GlobalClient ? GlobalClient->interface.GetRobot() : nullptr;
    return robot && robot->IsRobot() ? static_cast<Robot*>(robot) : nullptr;
}

// Null when there is no robot.
Item* levelItem()
{
    const Robot* robot = playerRobotUpgradeRobot();
    return robot ? robot->GetSlotItem(kLevelSlot) : nullptr;
}

DialogText* textChildUpgradeRobot(DialogItem* root, const char* name)
{
    DialogItem* item = FindNamedChild(root, name);
    return item ? item->AsText() : nullptr;
}

// Row items are addressed by the root's id plus a local offset. With a root id of 500, picture row
// 2 is item 500 + kPictureId + 2. An item that is found but not live counts as absent.
DialogItem* localItem(const MenuDataUpgradeRobotMain& s, int32_t local)
{
    DialogItem* item = s.manager->FindItem(s.root->id + local);
    return item && item->IsLive() ? item : nullptr;
}

// Binds picture, amount text and marker for each of the kRequirementRows rows and leaves the
// middle field of each row null. A missing item leaves a null entry, which the row helpers and
// SetItemVisible then receive.
void bindRows(MenuDataUpgradeRobotMain& s)
{
    MenuDataUpgradeRobotMain::Items& it = s.items;
    for (int32_t i = 0; i < MenuDataUpgradeRobotMain::kRequirementRows; ++i) {
        DialogItem* picture = localItem(s, MenuDataUpgradeRobotMain::kPictureId + i);
        DialogItem* amount = localItem(s, MenuDataUpgradeRobotMain::kAmountId + i);
        it.rows[static_cast<size_t>(i)] = {picture ? picture->AsImage() : nullptr, nullptr,
                                           amount ? amount->AsText() : nullptr};
        it.markers[static_cast<size_t>(i)] = localItem(s, MenuDataUpgradeRobotMain::kMarkerId + i);
    }
}

// Runs before every list fill and before every shown answer, so the upgrade button starts disabled
// and no price or marker from an earlier quality lingers.
void resetUpgradeRobot(MenuDataUpgradeRobotMain& s)
{
    MenuDataUpgradeRobotMain::Items& it = s.items;
    if (it.upgrade)
        it.upgrade->flags &= ~DialogItem::kFlagEnabled;
    ClearRequirementText(it.needMoney);
    ClearRequirementText(it.needMoney1);
    ClearRequirementText(it.text);
    ClearRequirementText(it.textType);
    for (size_t i = 0; i < it.rows.size(); ++i) {
        ResetRequirementRow(it.rows[i], {});
        SetItemVisible(it.markers[i], false);
    }
}

// Clears the requirement area before checking for the list, so even a screen without a list is
// reset. Each row is a quality in kQualities order, and the row's value is the slot, which
// SelectedRowValue later returns.
void fillListUpgradeRobot(MenuDataUpgradeRobotMain& s)
{
    Robot* robot = playerRobotUpgradeRobot();
    // Created only if none exists yet; openUpgradeRobot has usually made it already.
    if (!s.robotObserver && robot)
        s.robotObserver = std::make_unique<ObserverDialog>(robot, s.root->id);
    resetUpgradeRobot(s);
    DialogList* list = s.items.upgradeList;
    if (!list)
        return;
    list->Clear();
    Item* item = levelItem();
    const ItemPrototype* prototype = item ? item->GetItemPrototype() : nullptr;
    // Replaced whenever slot 13 holds a different item, so level notices come from the item now in
    // the slot.
    if (item && (!s.levelItemObserver || s.levelItemObserver->GetSubject() != item))
        s.levelItemObserver = std::make_unique<ObserverDialog>(item, s.root->id);
    if (prototype) {
        for (const int32_t slot : kQualities) {
            const int32_t maximum = GetSkillMaxLevel(prototype, slot);
            // A quality with maximum 0 gets no row. A level of 3 out of 10 shows as the key's text
            // followed by " 3/10".
            if (maximum != 0)
                AddLocalizedListRow(UpgradeTypeKey(slot), slot, *list, " %i/%i", GetSkillValue(*item, slot), maximum);
        }
    }
    list->Relayout();
}

// The bonuses the next level brings, merged. Each modifier's bonuses count
// once per level: multiplied rather than repeated, so that any number of
// levels costs the same.
std::vector<ParamBonus> nextLevelBonuses(const LocResearchData& answer)
{
    std::vector<ParamBonus> bonuses;
    for (const auto& [id, levels] : answer.secondList) {
        // The number of levels for this modifier. An entry of 0, or one naming no modifier
        // prototype, adds nothing.
        const auto count = static_cast<uint32_t>(levels);
        const auto* modifier = GetPrototypeAs<ModifierPrototype>(id);
        if (count == 0 || !modifier)
            continue;
        for (ParamBonus bonus : modifier->GetBonuses()) {
            // A bonus of 2.5 with 3 levels becomes one bonus of 7.5, computed in double and then
            // stored as float.
            bonus.value = static_cast<float>(static_cast<double>(bonus.value) * static_cast<double>(count));
            InsertBonus(bonuses, bonus);
        }
    }
    MergeBonuses(bonuses);
    return bonuses;
}

// Each remaining bonus is appended on its own under its parameter, and the finished text replaces
// what was there.
void showEffects(MenuDataUpgradeRobotMain& s, const LocResearchData& answer)
{
    DialogText* text = s.items.text;
    if (!text)
        return;
    // The level counter itself is not shown.
    const int32_t counter = UpgradeTypeToParam(static_cast<int32_t>(answer.lastValue));
    std::string effects;
    for (const ParamBonus& bonus : nextLevelBonuses(answer)) {
        if (bonus.parameter != counter)
            AppendBonusTexts({bonus}, bonus.parameter, effects);
    }
    // A fixed colour for the effects text, set on every answer.
    text->SetColor(engine::Color4F(1.0f, 50.0f / 255.0f, 200.0f / 255.0f, 1.0f));
    text->SetReadyText(effects);
    text->Relayout();
}

// Slots 13 to 17 give their upgrade-type key. Anything else, such as 0 or 18, gives "empty".
const char* qualityKey(uint32_t slot)
{
    return slot >= kFirstQuality && slot <= kLastQuality ? UpgradeTypeKey(static_cast<int32_t>(slot)) : "empty";
}

// allMet starts true, and every unmet cost or missing requirement clears it. The button is enabled
// at the end only if it is still true, because resetUpgradeRobot disabled it first.
void showUpgradeRobot(MenuDataUpgradeRobotMain& s, const LocResearchData& answer)
{
    MenuDataUpgradeRobotMain::Items& it = s.items;
    bool allMet = true;
    resetUpgradeRobot(s);
    Robot* robot = playerRobotUpgradeRobot();
    // The robot's price parameter after its modifiers, starting from 0.0. It is 0 without a robot,
    // which makes the money cost 0.
    const double price = robot ? robot->ApplyModifiers(kParamPrice, 0.0, 1) : 0.0;
    // answer.firstValue is a percentage of that price, rounded through float. A price of 2000 at
    // 150 gives a cost of 3000.
    const double cost = static_cast<float>(price * answer.firstValue / 100.0);
    // A zero cost leaves the money text cleared and does not count against the upgrade.
    if (cost > 0.0)
        allMet = ShowHeroCost(it.needMoney, cost, Hero::kMoney) && allMet;
    if (answer.secondValue != 0)
        allMet = ShowHeroCost(it.needMoney1, answer.secondValue, Hero::kSecondMoney) && allMet;

    // Only as many requirements as there are rows are shown. Entries beyond that are ignored and
    // do not affect allMet.
    const size_t shown = std::min(answer.firstList.size(), it.rows.size());
    for (size_t i = 0; i < shown; ++i) {
        const auto& [prototypeId, amount] = answer.firstList[i];
        // Only kMissing marks a row as unmet and shows its marker; every other fill result counts
        // as met.
        if (FillRequirementRow(it.rows[i], prototypeId, amount, robot, {}) == RequirementFill::kMissing) {
            SetItemVisible(it.markers[i], true);
            allMet = false;
        }
    }

    showEffects(s, answer);
    if (it.textType) {
        // Names the chosen quality by its localised key, or by "empty" for a slot outside 13 to
        // 17.
        it.textType->SetReadyText(s.manager->GetLocalization().Get(qualityKey(answer.lastValue)));
        it.textType->Relayout();
    }
    if (allMet && it.upgrade)
        it.upgrade->flags |= DialogItem::kFlagEnabled;
}

// --- hooks

void onChoiceUpgradeRobot(DialogItem*, intptr_t)
{
    MenuDataUpgradeRobotMain* s = openScreenUpgradeRobot();
    if (!s)
        return;
    // The selected row's value is the quality slot. Without a selection it is -1, and the price
    // area is cleared instead of a request being sent.
    const int32_t slot = SelectedRowValue(s->items.upgradeList);
    if (slot >= 0)
        SendRequestRobotUpgrade(static_cast<uint32_t>(slot));
    else
        resetUpgradeRobot(*s);
}

void onUpgrade(DialogItem*, intptr_t)
{
    MenuDataUpgradeRobotMain* s = openScreenUpgradeRobot();
    // Sends only while the screen is open and a row is selected.
    const int32_t slot = s ? SelectedRowValue(s->items.upgradeList) : -1;
    if (slot >= 0)
        SendUpgradeRobot(static_cast<uint32_t>(slot));
}

// --- opening, closing and the robot's moves

void openUpgradeRobot(MenuDataUpgradeRobotMain& s, DialogItem* root)
{
    // root and manager must be set first, because every helper below finds items through them.
    s.root = root;
    s.manager = root->manager;
    MenuDataUpgradeRobotMain::Items& it = s.items;
    // Clears every binding from an earlier opening before the children are looked up again.
    it = {};
    it.toolTips = FindNamedChild(root, "ToolTips");
    DialogItem* list = FindNamedChild(root, "UpgradeList");
    // A child named "UpgradeList" that is not a DialogList leaves the list null, and
    // fillListUpgradeRobot then stops after its reset.
    it.upgradeList = dynamic_cast<DialogList*>(list);
    it.needMoney = textChildUpgradeRobot(root, "NeedMoney");
    it.needMoney1 = textChildUpgradeRobot(root, "NeedMoney1");
    it.text = textChildUpgradeRobot(root, "Text");
    it.textType = textChildUpgradeRobot(root, "TextType");
    DialogItem* upgrade = FindNamedChild(root, "Upgrade");
    it.upgrade = upgrade ? upgrade->AsButton() : nullptr;
    bindRows(s);
    s.data.Init(*s.manager);
    HookClick(it.upgrade, onUpgrade);
    if (it.upgradeList)
        it.upgradeList->SetHook(DialogList::kHookChanged, onChoiceUpgradeRobot);

    // The observer is rebuilt for the current robot, so fillListUpgradeRobot below does not create
    // a second one.
    s.robotObserver.reset();
    if (Robot* robot = playerRobotUpgradeRobot())
        s.robotObserver = std::make_unique<ObserverDialog>(robot, root->id);
    s.manager->PlaySound(kDialogSoundOpen);
    // "^" in the effects shows as a percent sign.
    if (it.text)
        it.text->SetReplace(TextReplace());
    // Runs after the hooks and the robot observer are in place, and also creates the level item's
    // observer.
    fillListUpgradeRobot(s);

    ShowRobotParamsBeside(*s.manager);
}

void closeUpgradeRobot(MenuDataUpgradeRobotMain& s)
{
    // Dropped first so that no robot notice reaches a screen being taken apart.
    s.robotObserver.reset();
    // The row items are closing too: their instances go with the screen.
    for (const RequirementRow& row : s.items.rows)
        DestroyDisplayItem(row.picture);
    HideRobotParamsBeside(*s.manager);
    // With root cleared, openScreenUpgradeRobot returns null and the hooks stop acting.
    s.items = {};
    s.root = nullptr;
}

void tickUpgradeRobot(MenuDataUpgradeRobotMain& s)
{
    Robot* robot = playerRobotUpgradeRobot();
    World* world = GetWorldManager() ? GetWorldManager()->GetCurrentWorld() : nullptr;
    // Closes the screen when the robot, or the current world, is gone, or when the robot's cell
    // lacks the upgrade bit.
    if (!robot || !world || (HudCellFlags(*world, *robot) & kUpgradeCell) == 0)
        s.manager->CloseDialog("UpgradeRobot");
}

// True when the event was the screen's.
bool observedUpgradeRobot(MenuDataUpgradeRobotMain& s, intptr_t event, const ObserverRecord* record)
{
    // Without a record, no event is claimed.
    if (!record)
        return false;
    switch (event) {
    case kSubjectDestroyed:
        // Drops the level item's observer only if it is the one reporting. The robot observer is
        // dropped whichever subject ended.
        if (s.levelItemObserver && record->observer == s.levelItemObserver.get())
            s.levelItemObserver.reset();
        s.robotObserver.reset();
        // The screen is closed only while the interface is in a view mode.
        if (GlobalClient && GlobalClient->interface.viewMode != Interface::kViewNone)
            s.manager->CloseDialog("UpgradeRobot");
        return true;
    case kEntityChanged:
    case kActiveContentLeft:
    case kActiveContentEntered:
    case kItemModifierAdded:
    case kItemModifierRemoved:
        // Changes to the robot, its contents or the level item's modifiers rebuild the list. This
        // also clears any shown price.
        fillListUpgradeRobot(s);
        return true;
    default:
        return false;
    }
}

} // namespace

// Without an instance, every event goes to the default worker. Apart from opening and keys, the
// screen acts only when the item is its current root; events for any other item are left to the
// default worker.
int32_t Menu_UpgradeRobot(DialogItem* item, uint32_t event, intptr_t a, intptr_t p)
{
    MenuDataUpgradeRobotMain* s = DlgWrk::MenuDataUpgradeRobotMainInstance;
    if (!s)
        return DialogItemDefaultWorker(item, event, a, p);
    const bool current = s->root == item;
    switch (event) {
    case kEventOpened:
        openUpgradeRobot(*s, item);
        break;
    case kEventRefresh:
        if (current)
            fillListUpgradeRobot(*s);
        break;
    case kEventClosing:
        if (current)
            closeUpgradeRobot(*s);
        break;
    case kEventTick:
        if (current)
            tickUpgradeRobot(*s);
        break;
    case kEventKeyDown:
        // Every key except Escape is passed to the game. All keys, Escape included, then go on to
        // the default worker.
        if (a != kDialogKeyEscape)
            PassKeyToGame(*item->manager, a);
        break;
    case kEventReport:
        if (current && (a == kEventPointerEntered || a == kEventPointerLeft))
            ReportToToolTips(s->items.toolTips, a, p);
        break;
    case kEventTooltipQuery: {
        if (!current)
            return 0;
        const int32_t first = item->id + MenuDataUpgradeRobotMain::kPictureId;
        // Tooltips are answered only for the row pictures, ids first to first + kRequirementRows -
        // 1. With a root id of 500, that is 500 + kPictureId onwards.
        if (p < first || p >= first + MenuDataUpgradeRobotMain::kRequirementRows)
            return 0;
        return DescribeHoveredSlot(*item->manager, a, p);
    }
    case kEventScreenQuery:
        if (current && a == kQueryUpgradeData) {
            // A null answer is still claimed as handled, but shows nothing.
            if (p != 0)
                showUpgradeRobot(*s, *reinterpret_cast<const LocResearchData*>(p));
            return kHandled;
        }
        break;
    case kEventObservedChange:
        // Observer events this screen does not claim go on to the default worker.
        if (current && observedUpgradeRobot(*s, a, reinterpret_cast<const ObserverRecord*>(p)))
            return kHandled;
        break;
    default:
        break;
    }
    return DialogItemDefaultWorker(item, event, a, p);
}
