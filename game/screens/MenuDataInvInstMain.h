#pragma once

#include "game/screens/InventoryDialogData.h"
#include "game/screens/InventoryPanel.h"

class DialogItem;
class DialogManager;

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
    // Set while the dialog is open.
    DialogManager* manager = nullptr;
    DialogItem* root = nullptr;
    struct Items {
        DialogItem* mainPanel = nullptr;
        DialogItem* toolTips = nullptr;
        DialogItem* rootCargo = nullptr;
    } items;
    bool dirty = false;
    // "InvCargo" was opened by this screen and closes with it.
    bool openedCargo = false;
};

// The object while it exists, else null.
extern MenuDataInvInstMain* MenuDataInvInstMainInstance;

} // namespace DlgWrk
