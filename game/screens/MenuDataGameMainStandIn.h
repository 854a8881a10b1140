#pragma once

#include <cstdint>

struct DialogItem;

namespace DlgWrk {

// The in-game panel's state as the main screen and the client read it: the
// root of the open "Game" dialog, none until the panel has been opened, and
// the game-clock time of the server's last sign of life. The screens
// replace this file.
struct MenuDataGameMain {
    DialogItem* gameDialog = nullptr;
    int32_t lastAliveTime = 0;
};

// The panel's state; null while it does not exist.
extern MenuDataGameMain* MenuDataGameMainInstance;

} // namespace DlgWrk
