#pragma once

#include "game/screens/InventoryDialogData.h"
#include "game/screens/InventoryPanel.h"

class DialogItem;
class DialogManager;

namespace DlgWrk {

// What the state of every inventory screen (cargo, equipment, opened
// container) holds, kept from the dialog manager's construction to its
// destruction; each screen's state adds its own items.
struct InventoryScreenState {
    explicit InventoryScreenState(const char* dialogName)
        : data(dialogName)
    {
        panel.Init();
    }

    InventoryDialogData data;
    InventoryPanel panel;
    // Set while the dialog is open.
    DialogManager* manager = nullptr;
    DialogItem* root = nullptr;
    // An observed change waits for the next tick's refresh.
    bool dirty = false;
};

} // namespace DlgWrk
