#pragma once

#include "game/screens/DialogData.h"
#include "game/screens/InventoryPanel.h"

namespace DlgWrk {

// The state of the cargo inventory ("InvCargo"), kept from the dialog manager's construction to
// its destruction; the screen adds its own fields.
struct MenuDataInvCargoMain {
    class Data : public DialogData {
    public:
        // Caches the layout's element; the saved page starts at 0.
        bool Init(DialogManager& manager) override;

        int32_t savedPage = 0;
    };

    MenuDataInvCargoMain() { panel.Init(); }

    Data data;
    InventoryPanel panel;
};

// The object while it exists, else null.
extern MenuDataInvCargoMain* MenuDataInvCargoMainInstance;

} // namespace DlgWrk
