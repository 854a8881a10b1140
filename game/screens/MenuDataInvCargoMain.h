#pragma once

#include "game/screens/InventoryScreenState.h"

class DialogItem;

namespace DlgWrk {

// The state of the cargo inventory ("InvCargo"), with the items
// of its open dialog.
struct MenuDataInvCargoMain : InventoryScreenState {
    MenuDataInvCargoMain()
        : InventoryScreenState("InvCargo")
    {
    }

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
};

// The object while it exists, else null.
extern MenuDataInvCargoMain* MenuDataInvCargoMainInstance;

} // namespace DlgWrk
