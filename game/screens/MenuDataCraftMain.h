#pragma once

#include "game/screens/DialogData.h"
#include "game/screens/RequirementScreen.h"

#include <memory>

class DialogButton;
class DialogImage;
class DialogItem;
class ObserverDialog;

namespace DlgWrk {

// The state of the craft screen ("LocCraft"), kept from the dialog
// manager's construction to its destruction. The items are looked up again
// on every opening (null when the layout lacks one); the design picture
// holds the dropped inventory item (not owned), followed by the observer.
struct MenuDataCraftMain {
    MenuDataCraftMain();
    ~MenuDataCraftMain();
    MenuDataCraftMain(const MenuDataCraftMain&) = delete;
    MenuDataCraftMain& operator=(const MenuDataCraftMain&) = delete;

    // Reads nothing: only marks itself initialised.
    class Data : public DialogData {};

    // Looks the items up from the root; the component rows are rebuilt.
    void Bind(DialogItem* rootItem);

    RequirementScreen items;
    DialogImage* designPicture = nullptr;
    DialogImage* designFrame = nullptr;
    RequirementRow result;
    DialogButton* craft = nullptr;
    Data data;
    std::unique_ptr<ObserverDialog> designObserver;
};

// The object while it exists, else null.
extern MenuDataCraftMain* MenuDataCraftMainInstance;

} // namespace DlgWrk
