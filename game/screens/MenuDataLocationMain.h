#pragma once

#include "game/screens/DialogData.h"

#include <memory>

class DialogItem;
class DialogManager;
class ObserverDialog;

namespace DlgWrk {

// The number of service buttons of the location screen, "ChangeMoney1"
// included.
constexpr int kLocationServices = 11;

// The state of the location screen ("Location"), kept from the dialog
// manager's construction to its destruction: the open screen's root and
// items (none while it is closed), the observer of the city and whether the
// screen opened the cargo.
struct MenuDataLocationMain {
    MenuDataLocationMain();
    ~MenuDataLocationMain();
    MenuDataLocationMain(const MenuDataLocationMain&) = delete;
    MenuDataLocationMain& operator=(const MenuDataLocationMain&) = delete;

    // Reads nothing: only marks itself initialised.
    class Data : public DialogData {};

    struct Items {
        DialogItem* toolTips = nullptr;
        DialogItem* nameCity = nullptr;
        DialogItem* salutation = nullptr;
        DialogItem* money = nullptr;
        DialogItem* heroList = nullptr;
        // In the order of the screen's service table.
        DialogItem* services[kLocationServices] = {};
    };

    DialogManager* manager = nullptr;
    DialogItem* root = nullptr;
    Items items;
    std::unique_ptr<ObserverDialog> cityObserver;
    bool openedInvCargo = false;
    Data data;
};

// The object while it exists, else null.
extern MenuDataLocationMain* MenuDataLocationMainInstance;

} // namespace DlgWrk
