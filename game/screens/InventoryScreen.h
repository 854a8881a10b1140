#pragma once

#include "game/screens/FindDescendant.h"
#include "game/screens/ScreenWorkers.h"
#include "game/ui/DialogEvents.h"

#include <cstdint>
#include <initializer_list>

class Active;
class DialogItem;
class DialogManager;
class Entity;
class InventoryPanel;
class Robot;

namespace DlgWrk {
struct InventoryScreenState;
} // namespace DlgWrk

// What the inventory screens (cargo, equipment, opened container) share.

// The live item of the id; null for a dead or unknown id.
DialogItem* FindLiveItem(DialogManager& manager, int32_t id);
// The item's id; 0 without one.
int32_t ItemIdOf(const DialogItem* item);
// The local id in the root's dialog of the item with the id; 0 for an item
// outside it or a run-time item (a list's rows take negative ids).
int32_t LocalIdOf(const DialogItem& root, intptr_t id);
// The button's click hook, when there is a button.
void HookClick(DialogItem* button, DialogHook callback);
// The drop list: the roots of the named dialogs that are open now or being
// opened.
void CollectDropList(DialogManager& manager, InventoryPanel& panel, std::initializer_list<const char*> dialogs);
// The slot list: the live children of the slots' parent, in layout order.
void CollectSlots(DialogManager& manager, DialogItem* slotsParent, InventoryPanel& panel);
// A child's report of the pointer entering or leaving it, for the screen's
// tooltip; the tooltip's answer, -1 without one.
int32_t ReportToToolTips(DialogItem* toolTips, intptr_t code, intptr_t childId);
// A key down for the in-game panel's root, when it is open.
void PassKeyToGame(DialogManager& manager, intptr_t key);
// The in-game panel's button checked or not.
void SetGameButtonChecked(const char* name, bool checked);
// The player's robot when it is a live robot.
Robot* PlayerRobot();
// "Replace item" of the whole stack at the position of the container's
// contents into the player's robot: onto a stack of its contents that can
// take it, else to any free position.
void TakeIntoRobot(const Entity& item, int32_t position, uint32_t containerHandle);

// Opening: the state takes the dialog and loads its data; the panel starts
// empty.
void OpenInventoryState(DlgWrk::InventoryScreenState& s, DialogItem* root);
// The root's drags go through the panel: the drop list of the named dialogs
// and the slots under the parent.
void BindInventoryPanel(DlgWrk::InventoryScreenState& s, DialogItem* slotsParent,
                        std::initializer_list<const char*> dropDialogs);
// Closing: the panel lets its observers and slots go and the state the
// dialog.
void CloseInventoryState(DlgWrk::InventoryScreenState& s);
// "InvCargo" opens beside a screen when it is closed; opened remembers that
// the screen opened it, so that it closes with the screen.
void OpenCargoBeside(DialogManager& manager, bool& opened);
void CloseCargoBeside(DialogManager& manager, bool& opened);

// An inventory screen's own steps, for the answers every inventory screen's
// worker gives alike.
template <class State>
struct InventoryScreenSteps {
    void (*opened)(DialogItem* root, State& s);
    void (*refresh)(State& s);
    void (*closing)(State& s);
    void (*observed)(State& s, intptr_t event, intptr_t p);
};

// What every inventory screen's worker answers alike, given the screen's
// state (an InventoryScreenState with items.toolTips): the opening and the
// closing, a refresh, the tick after an observed change, a child's pointer
// report for the tooltip, the tooltip query (none) and an observed change;
// the rest goes to Menu_Inventory.
template <class State>
int32_t InventoryScreenEvent(const InventoryScreenSteps<State>& steps, State& s, DialogItem* item, uint32_t event,
                             intptr_t a, intptr_t p)
{
    switch (event) {
    case kEventOpened:
        steps.opened(item, s);
        break;
    case kEventRefresh:
        if (s.root == item)
            steps.refresh(s);
        return kHandled;
    case kEventClosing:
        if (s.root == item)
            steps.closing(s);
        break;
    case kEventTick:
        if (s.root == item && s.dirty) {
            steps.refresh(s);
            s.dirty = false;
        }
        break;
    case kEventReport:
        if (a == kEventPointerEntered || a == kEventPointerLeft)
            return ReportToToolTips(s.items.toolTips, a, p);
        break;
    case kEventTooltipQuery:
        return 0;
    case kEventObservedChange:
        if (s.root == item)
            steps.observed(s, a, p);
        return kHandled;
    default:
        break;
    }
    return Menu_Inventory(item, event, a, p);
}
