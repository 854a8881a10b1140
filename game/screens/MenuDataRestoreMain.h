#pragma once

#include "game/screens/DialogData.h"
#include "game/screens/RequirementScreen.h"

#include <cstdint>

class DialogButton;
class DialogItem;

namespace DlgWrk {

// The state of the restore screen ("Restore"), kept from the dialog
// manager's construction to its destruction. The items are looked up again
// on every opening (null when the layout lacks one). The wreck last shown
// is kept by handle.
struct MenuDataRestoreMain {
    // Reads nothing: only marks itself initialised.
    class Data : public DialogData {};

    // Looks the items up from the root; the component rows are rebuilt.
    void Bind(DialogItem* rootItem);

    RequirementScreen items;
    DialogButton* restore = nullptr;
    Data data;
    uint32_t wreck = 0;
};

// The object while it exists, else null.
extern MenuDataRestoreMain* MenuDataRestoreMainInstance;

} // namespace DlgWrk
