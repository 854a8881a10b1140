/*
 * Runs the robot's equipment screen through InventoryScreenEvent's steps. Opening binds the
 * inventory state, finds the panels, opens the cargo screen beside it and checks its game button;
 * closing undoes these. Each refresh reads the player robot's installed and fixed slot lists and
 * fills the panel's slots from them. An observer on the robot turns its changes, content moves and
 * destruction into refreshes.
 */
#include "game/client/Client.h"
#include "game/model/Active.h"
#include "game/client/ObserverDialog.h"
#include "game/model/Robot.h"
#include "game/model/SubjectEvents.h"
#include "game/screens/InventoryQueries.h"
#include "game/screens/InventoryScreen.h"
#include "game/screens/MenuDataInvInstMain.h"
#include "game/screens/ScreenWorkers.h"
#include "game/screens/SlotItemData.h"
#include "game/ui/DialogEvents.h"
#include "game/ui/DialogItem.h"
#include "game/ui/DialogManager.h"
#include "game/client/Interface.h"

#include <algorithm>
#include <iterator>

// The robot's equipment ("InvInst"): one slot per equipment slot, showing
// the installed item or, where none is, the fixed one.

using DlgWrk::MenuDataInvInstMain;

namespace {

// One slot per entry of EQUIPMENT_SLOT_TYPES; any panel slots beyond the filled count show empty.
constexpr size_t kEquipmentSlots = std::size(EQUIPMENT_SLOT_TYPES);

// The slot takes the items of its equipment slot's type.
void showSlot(DialogItem* slot, uint32_t robot, int32_t placeKind, int32_t index, uint32_t entry)
{
    // The slot is given its container, accepted type, place kind and index, then shows the entry's
    // handle, where 0 shows empty.
    ShowSlotItemAt(*slot,
                   {.container = robot,
                    .acceptMode = SlotItemData::kAcceptSlotType,
                    .acceptedType = EQUIPMENT_SLOT_TYPES[index],
                    .placeKind = placeKind,
                    .slotIndex = index},
                   entry);
}

// Gone: a robot that is telling its observers of its end, shown as none.
void refreshEquipment(MenuDataInvInstMain& s, const Entity* gone = nullptr)
{
    Active* robot = PlayerRobot();
    // During the robot's own destruction notice it is treated as absent, so no slot keeps its
    // handle.
    if (robot == gone)
        robot = nullptr;
    const std::vector<uint32_t>* installed = robot ? robot->GetContents(Robot::kPlaceSlots, 0) : nullptr;
    const std::vector<uint32_t>* fixed = robot ? robot->GetContents(Robot::kPlaceSecondSlots, 0) : nullptr;
    // The robot's observer is made on the first refresh that finds a robot and is not replaced
    // while it is set.
    if (robot && !s.panel.observerA)
        s.panel.observerA = new ObserverDialog(robot, s.root->id);
    // filled is the shortest of the three lengths: 8 types, 10 installed and 6 fixed fill 6 slots,
    // and with no robot it is 0.
    const size_t filled = installed && fixed ? std::min({kEquipmentSlots, installed->size(), fixed->size()}) : 0;
    for (size_t i = 0; i < s.panel.slots.size(); ++i) {
        DialogItem* slot = s.panel.slots[i];
        if (i >= filled) {
            // A slot the robot's lists do not reach shows empty and takes nothing.
            if (auto* data = static_cast<SlotItemData*>(slot->userPointer)) {
                data->container = robot ? robot->GetHandle() : 0;
                data->placeKind = Robot::kPlaceSecondSlots;
                data->slotIndex = static_cast<int32_t>(i);
                data->acceptMode = 2;
            }
            slot->Call(kEventScreenQuery, INV_QUERY_SET_ITEM, 0);
            continue;
        }
        const uint32_t inSlot = (*installed)[i];
        const uint32_t inFixed = (*fixed)[i];
        const auto index = static_cast<int32_t>(i);
        // The installed item wins; the fixed one shows only where nothing is installed and
        // something is fixed. With both empty, the slot points at the installed place.
        if (inSlot != 0 || inFixed == 0)
            showSlot(slot, robot->GetHandle(), Robot::kPlaceSlots, index, inSlot);
        else
            showSlot(slot, robot->GetHandle(), Robot::kPlaceSecondSlots, index, inFixed);
    }
}

void openedEquipment(DialogItem* root, MenuDataInvInstMain& s)
{
    OpenInventoryState(s, root);
    // openedCargo is handed to the cargo helpers on opening and again on closing.
    s.openedCargo = false;
    s.items = {};
    s.items.mainPanel = FindNamedChild(root, "MainPanel");
    s.items.toolTips = FindNamedChild(s.items.mainPanel, "ToolTips");
    s.items.rootCargo = FindNamedChild(s.items.mainPanel, "RootCargo");
    BindInventoryPanel(s, s.items.rootCargo, {"InvInst", "InvCargo", "InvContainer", "LocShop"});
    OpenCargoBeside(*s.manager, s.openedCargo);
    SetGameButtonChecked("OpenInvInst", true);
    refreshEquipment(s);
}

void closingEquipment(MenuDataInvInstMain& s)
{
    SetGameButtonChecked("OpenInvInst", false);
    CloseCargoBeside(*s.manager, s.openedCargo);
    CloseInventoryState(s);
    s.items = {};
}

void observedEquipment(MenuDataInvInstMain& s, intptr_t event, intptr_t p)
{
    const auto* record = reinterpret_cast<const ObserverRecord*>(p);
    switch (event) {
    case kSubjectDestroyed:
        // A destruction notice is acted on only when the panel forgets that observer and the game
        // view is on; the destroyed entity is passed so that it shows as none.
        if (record && s.panel.ForgetObserver(record->observer) && GlobalClient
            && GlobalClient->interface.viewMode != Interface::kViewNone)
            refreshEquipment(s, reinterpret_cast<const Entity*>(record->a));
        break;
    case kEntityChanged:
    case kActiveContentLeft:
    case kActiveContentEntered:
        refreshEquipment(s);
        break;
    default:
        break;
    }
}

} // namespace

int32_t Menu_InvInst(DialogItem* item, uint32_t event, intptr_t a, intptr_t p)
{
    MenuDataInvInstMain* s = DlgWrk::MenuDataInvInstMainInstance;
    if (!s)
        return DialogItemDefaultWorker(item, event, a, p);
    switch (event) {
    case kEventKeyDown:
        // Escape closes the screen, and every other key goes to the game; no key reaches the
        // default worker.
        if (a == kDialogKeyEscape)
            item->manager->CloseDialog("InvInst");
        else
            PassKeyToGame(*item->manager, a);
        return kHandled;
    case kEventScreenQuery:
        // The screen itself answers 0 to the accept query, so drops on it that no slot takes are
        // refused.
        if (a == INV_QUERY_ACCEPTS_SOURCE)
            return 0;
        break;
    default:
        break;
    }
    // The steps are open, refresh with no departed robot, close, and observed change, in the order
    // InventoryScreenSteps takes them.
    static constexpr InventoryScreenSteps<MenuDataInvInstMain> kSteps{
        openedEquipment, [](MenuDataInvInstMain& equipment) { refreshEquipment(equipment); }, closingEquipment,
        observedEquipment};
    return InventoryScreenEvent(kSteps, *s, item, event, a, p);
}
