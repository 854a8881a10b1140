#pragma once

struct DialogItem;

namespace DlgWrk {

// The in-game panel's state as the main screen reads it: the root of the
// open "Game" dialog, none until the panel has been opened. The screens
// replace this file.
struct MenuDataGameMain {
    DialogItem* gameDialog = nullptr;
};

// The panel's state; null while it does not exist.
extern MenuDataGameMain* MenuDataGameMainInstance;

} // namespace DlgWrk
