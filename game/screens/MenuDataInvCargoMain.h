#pragma once

#include "game/screens/InventoryDialogData.h"
#include "game/screens/InventoryPanel.h"

namespace DlgWrk {

// The state of the cargo inventory ("InvCargo"),
// kept from the dialog manager's construction to its destruction; the
// screen adds its own fields.
struct MenuDataInvCargoMain {
    class Data : public InventoryDialogData {
    public:
        Data()
            : InventoryDialogData("InvCargo")
        {
        }
    };

    MenuDataInvCargoMain() { panel.Init(); }

    Data data;
    InventoryPanel panel;
};

// The object while it exists, else null.
extern MenuDataInvCargoMain* MenuDataInvCargoMainInstance;

} // namespace DlgWrk
