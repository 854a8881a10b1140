#pragma once

#include "game/screens/DialogData.h"

#include <cstdint>
#include <memory>

class DialogItem;
class DialogManager;
class ObserverDialog;

namespace DlgWrk {

// The state of the repair screen ("Repair"), kept from the dialog manager's
// construction to its destruction: the open screen's root and items (none
// while it is closed), the observer of the player's robot, the ticks since
// opening and the robot's durability when the screen opened.
struct MenuDataRepairMain {
    MenuDataRepairMain();
    ~MenuDataRepairMain();
    MenuDataRepairMain(const MenuDataRepairMain&) = delete;
    MenuDataRepairMain& operator=(const MenuDataRepairMain&) = delete;

    // Reads nothing: only marks itself initialised.
    class Data : public DialogData {};

    struct Items {
        DialogItem* toolTips = nullptr;
        DialogItem* repairRobot = nullptr;
        DialogItem* model = nullptr;
        DialogItem* slots = nullptr;
        DialogItem* priceMech = nullptr;
        DialogItem* priceItemMech = nullptr;
        DialogItem* priceItem = nullptr;
        DialogItem* repairAllItemMech = nullptr;
        DialogItem* repairAllItem = nullptr;
        DialogItem* loadWeaponMech = nullptr;
        DialogItem* loadWeapon = nullptr;
        DialogItem* repairMech = nullptr;
    };

    DialogManager* manager = nullptr;
    DialogItem* root = nullptr;
    Items items;
    Data data;
    std::unique_ptr<ObserverDialog> robotObserver;
    uint32_t ticks = 0;
    float durabilityAtOpening = 0.0f;
};

// The object while it exists, else null.
extern MenuDataRepairMain* MenuDataRepairMainInstance;

} // namespace DlgWrk
