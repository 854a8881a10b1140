#pragma once

#include "game/screens/DialogData.h"

namespace DlgWrk {

// The state of the craft screen,
// kept from the dialog manager's construction to its destruction; the
// screen adds its own fields.
struct MenuDataCraftMain {
    // Reads nothing: only marks itself initialised.
    class Data : public DialogData {};

    Data data;
};

// The object while it exists, else null.
extern MenuDataCraftMain* MenuDataCraftMainInstance;

} // namespace DlgWrk
