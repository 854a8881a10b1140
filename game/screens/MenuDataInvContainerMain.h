#pragma once

#include "game/screens/InventoryScreenState.h"

class DialogItem;

namespace DlgWrk {

// The state of the container inventory ("InvContainer"), with the items
// of its open dialog.
struct MenuDataInvContainerMain : InventoryScreenState {
    MenuDataInvContainerMain()
        : InventoryScreenState("InvContainer")
    {
    }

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
    // "InvCargo" was opened by this screen and closes with it.
    bool openedCargo = false;
};

// The object while it exists, else null.
extern MenuDataInvContainerMain* MenuDataInvContainerMainInstance;

} // namespace DlgWrk
