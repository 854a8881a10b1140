#pragma once

#include "game/screens/DialogData.h"
#include "game/screens/RequirementRows.h"

#include <array>
#include <memory>

class DialogButton;
class DialogItem;
class DialogList;
class DialogManager;
class DialogText;
class ObserverDialog;

namespace DlgWrk {

// The state of the robot upgrade screen ("UpgradeRobot"), kept from the
// dialog manager's construction to its destruction: the open screen's root
// and items (none while it is closed), the observer of the player's robot
// and the one of the item that holds the robot's levels.
struct MenuDataUpgradeRobotMain {
    MenuDataUpgradeRobotMain();
    ~MenuDataUpgradeRobotMain();
    MenuDataUpgradeRobotMain(const MenuDataUpgradeRobotMain&) = delete;
    MenuDataUpgradeRobotMain& operator=(const MenuDataUpgradeRobotMain&) = delete;

    // Reads nothing: only marks itself initialised.
    class Data : public DialogData {};

    // The requirement rows are found by local id: for row i the marker
    // (shown when the robot lacks the component), the component picture and
    // the amount.
    static constexpr int32_t kRequirementRows = 8;
    static constexpr int32_t kMarkerId = 200;
    static constexpr int32_t kPictureId = 300;
    static constexpr int32_t kAmountId = 400;

    struct Items {
        DialogItem* toolTips = nullptr;
        DialogList* upgradeList = nullptr;
        DialogText* needMoney = nullptr;
        DialogText* needMoney1 = nullptr;
        DialogText* text = nullptr;
        DialogText* textType = nullptr;
        DialogButton* upgrade = nullptr;
        // The rows that exist; a row's picture carries a display instance.
        std::array<RequirementRow, kRequirementRows> rows{};
        std::array<DialogItem*, kRequirementRows> markers{};
    };

    DialogManager* manager = nullptr;
    DialogItem* root = nullptr;
    Items items;
    Data data;
    std::unique_ptr<ObserverDialog> robotObserver;
    std::unique_ptr<ObserverDialog> levelItemObserver;
};

// The object while it exists, else null.
extern MenuDataUpgradeRobotMain* MenuDataUpgradeRobotMainInstance;

} // namespace DlgWrk
