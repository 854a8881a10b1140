#pragma once

#include <cstdint>

namespace DlgWrk {
struct MenuDataGameMain;
} // namespace DlgWrk

// The in-game panel's quick choice of ammunition: Q (weapon slot 8) or W
// (slot 9) shows the strip "BulletsSelect" of five choices, the same key
// turns it, and 1001 ms after the last press the middle choice is loaded.

// When the panel opens: the strip hidden, no slot.
void OpenQuickSelect(DlgWrk::MenuDataGameMain& s);
// A press of the key of the weapon slot (8 or 9).
void QuickSelect(DlgWrk::MenuDataGameMain& s, int32_t slot);
// Every tick: applies and hides the strip once its time is up.
void UpdateQuickSelect(DlgWrk::MenuDataGameMain& s);
