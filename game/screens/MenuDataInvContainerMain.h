#pragma once

#include "game/screens/InventoryDialogData.h"
#include "game/screens/InventoryPanel.h"

class DialogItem;
class DialogManager;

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
    // Set while the dialog is open.
    DialogManager* manager = nullptr;
    DialogItem* root = nullptr;
    struct Items {
        DialogItem* mainPanel = nullptr;
        DialogItem* toolTips = nullptr;
        DialogItem* next = nullptr;
        DialogItem* prev = nullptr;
        DialogItem* pickAll = nullptr;
        DialogItem* rootCargo = nullptr;
        DialogItem* weight = nullptr;
        DialogItem* pages = nullptr;
    } items;
    bool dirty = false;
    // "InvCargo" was opened by this screen and closes with it.
    bool openedCargo = false;
};

// The object while it exists, else null.
extern MenuDataInvContainerMain* MenuDataInvContainerMainInstance;

} // namespace DlgWrk
