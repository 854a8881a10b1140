#pragma once

#include "game/screens/InventoryDialogData.h"
#include "game/screens/InventoryPanel.h"

namespace DlgWrk {

// The state of the installed equipment ("InvInst"),
// kept from the dialog manager's construction to its destruction; the
// screen adds its own fields.
struct MenuDataInvInstMain {
    class Data : public InventoryDialogData {
    public:
        Data()
            : InventoryDialogData("InvInst")
        {
        }
    };

    MenuDataInvInstMain() { panel.Init(); }

    Data data;
    InventoryPanel panel;
};

// The object while it exists, else null.
extern MenuDataInvInstMain* MenuDataInvInstMainInstance;

} // namespace DlgWrk
