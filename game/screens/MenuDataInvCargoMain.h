#pragma once

#include "game/screens/InventoryDialogData.h"
#include "game/screens/InventoryPanel.h"

class DialogItem;
class DialogManager;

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
    // Set while the dialog is open.
    DialogManager* manager = nullptr;
    DialogItem* root = nullptr;
    struct Items {
        DialogItem* mainPanel = nullptr;
        DialogItem* toolTips = nullptr;
        DialogItem* next = nullptr;
        DialogItem* prev = nullptr;
        DialogItem* outAll = nullptr;
        DialogItem* confirmOutAll = nullptr;
        DialogItem* ok = nullptr;
        DialogItem* cancel = nullptr;
        DialogItem* rootCargo = nullptr;
        DialogItem* weight = nullptr;
        DialogItem* pages = nullptr;
    } items;
    // An observed change waits for the next tick's refresh.
    bool dirty = false;
};

// The object while it exists, else null.
extern MenuDataInvCargoMain* MenuDataInvCargoMainInstance;

} // namespace DlgWrk
