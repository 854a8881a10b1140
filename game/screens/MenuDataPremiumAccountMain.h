#pragma once

class DialogItem;
class DialogList;
class DialogManager;

namespace DlgWrk {

// The state of the premium account purchase ("PremiumAccount"),
// kept from the dialog manager's construction to its destruction: the open
// dialog's items, none while it is closed.
struct MenuDataPremiumAccountMain {
    struct Items {
        DialogItem* toolTips = nullptr;
        DialogList* list = nullptr;
        DialogList* listPrice = nullptr;
        DialogItem* ok = nullptr;
    };

    DialogManager* manager = nullptr;
    DialogItem* root = nullptr;
    Items items;
};

// The object while it exists, else null.
extern MenuDataPremiumAccountMain* MenuDataPremiumAccountMainInstance;

} // namespace DlgWrk
