#pragma once

#include "game/screens/InventoryScreenState.h"

class DialogItem;

namespace DlgWrk {

// The state of the installed equipment ("InvInst"), with the items
// of its open dialog.
struct MenuDataInvInstMain : InventoryScreenState {
    MenuDataInvInstMain()
        : InventoryScreenState("InvInst")
    {
    }

    struct Items {
        DialogItem* mainPanel = nullptr;
        DialogItem* toolTips = nullptr;
        DialogItem* rootCargo = nullptr;
    } items;
    // "InvCargo" was opened by this screen and closes with it.
    bool openedCargo = false;
};

// The object while it exists, else null.
extern MenuDataInvInstMain* MenuDataInvInstMainInstance;

} // namespace DlgWrk
