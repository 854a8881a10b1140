#pragma once

#include <cstdint>

class DialogItem;
class DialogList;
class DialogManager;

// What the service screens (quests, polls) ask of the dialogs beside them:
// keys for the in-game panel, the check state of the button that opened them
// and their tooltips; and of their own lists. Each does nothing when the
// other dialog or item is not there.

// A key the screen does not take goes to the in-game panel's root worker;
// its answer, or kNotHandled while "Game" is closed.
int32_t PassKeyToGame(DialogManager& manager, intptr_t key, intptr_t p);
// Sets or clears the check of the named direct child of the open dialog's
// root.
void SetDialogButtonChecked(DialogManager& manager, const char* dialog, const char* button, bool checked);
// Event 22 with the pointer entering or leaving a child (16, 17): handed to
// the tooltips' worker. Other codes and a missing item: kNotHandled.
int32_t PassPointerToToolTips(DialogItem* toolTips, intptr_t code, intptr_t p);
// Shows the item (visible and enabled) or hides it; nothing without one.
void SetItemShown(DialogItem* item, bool shown);
// The item as a list; null for another kind or none.
DialogList* AsDialogList(DialogItem* item);
// The index of the chosen row; -1 without a list or a chosen row.
int32_t ChosenRow(const DialogList* list);
