#pragma once

#include "game/screens/InventoryDialogData.h"
#include "game/screens/InventoryPanel.h"

namespace DlgWrk {

// The state of the container inventory ("InvContainer"),
// kept from the dialog manager's construction to its destruction; the
// screen adds its own fields.
struct MenuDataInvContainerMain {
    class Data : public InventoryDialogData {
    public:
        Data()
            : InventoryDialogData("InvContainer")
        {
        }
    };

    MenuDataInvContainerMain() { panel.Init(); }

    Data data;
    InventoryPanel panel;
};

// The object while it exists, else null.
extern MenuDataInvContainerMain* MenuDataInvContainerMainInstance;

} // namespace DlgWrk
