#pragma once

#include "game/screens/FindDescendant.h"
#include "game/ui/DialogEvents.h"

#include <cstdint>
#include <initializer_list>

class Active;
class DialogItem;
class DialogManager;
class Entity;
class InventoryPanel;
class Robot;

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
