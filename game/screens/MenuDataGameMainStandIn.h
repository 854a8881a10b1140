#pragma once

#include <cstdint>

class DialogItem;

namespace DlgWrk {

// The in-game panel's state as the main screen and the dialog manager read
// it: the root of the open "Game" dialog (none until the panel has been
// opened), its chat display and chat input, which the reduced interface
// still draws, and the game-clock time of the server's last sign of life.
// The screens replace this file.
struct MenuDataGameMain {
    DialogItem* gameDialog = nullptr;
    DialogItem* chatDisplay = nullptr;
    DialogItem* chatInput = nullptr;
    int32_t lastAliveTime = 0;
};

// The panel's state; null while it does not exist.
extern MenuDataGameMain* MenuDataGameMainInstance;

} // namespace DlgWrk
