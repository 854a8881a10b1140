#pragma once

class DialogItem;

namespace DlgWrk {

// The in-game panel's state as the main screen and the dialog manager read
// it: the root of the open "Game" dialog (none until the panel has been
// opened) and its chat display and chat input, which the reduced interface
// still draws. The screens replace this file.
struct MenuDataGameMain {
    DialogItem* gameDialog = nullptr;
    DialogItem* chatDisplay = nullptr;
    DialogItem* chatInput = nullptr;
};

// The panel's state; null while it does not exist.
extern MenuDataGameMain* MenuDataGameMainInstance;

} // namespace DlgWrk
