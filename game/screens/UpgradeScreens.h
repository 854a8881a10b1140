#pragma once

#include "game/base/FormatChecked.h"

#include <cstdint>
#include <string>

class DialogList;
class DialogText;

// What the research and robot upgrade screens share: their list rows, the
// chosen row and the costs they show against what the player's hero holds.

// The screens' query (event 34) with which the client hands them the
// server's answer, a LocResearchData.
constexpr intptr_t kQueryUpgradeData = 20;
// The entity parameter of a price.
constexpr int32_t kParamPrice = 0;

// Appends a selectable row of the value: the localised text of the key (the
// key itself when the table lacks it) followed by the formatted suffix, cut
// to 2047 bytes. The localised text is shown as it stands, never as a
// format.
void AddLocalizedListRowText(const char* key, int32_t value, DialogList& list, const std::string& suffix);

template <typename... Arguments>
void AddLocalizedListRow(const char* key, int32_t value, DialogList& list, const char* format,
                         const Arguments&... arguments)
{
    AddLocalizedListRowText(key, value, list, FormatChecked(format, arguments...));
}

// The value of the list's selected row; -1 without a list or a selection.
int32_t SelectedRowValue(const DialogList* list);

// A cost as "%d" of its integer part, red when it is above the hero's
// parameter, else yellow, and enabled; false when the hero lacks it (or
// there is no hero).
bool ShowHeroCost(DialogText* text, double cost, uint32_t heroParameter);
