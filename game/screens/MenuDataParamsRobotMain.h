#pragma once

#include "game/screens/AnimationDialogData.h"
#include "game/screens/ScreenWorkers.h"

#include <memory>

class DialogItem;
class DialogManager;
class DialogText;
class ObserverDialog;

namespace DlgWrk {

// The state of the robot parameters screen ("ParamsRobot"),
// kept from the dialog manager's construction to its destruction: the open
// screen's root and items (none while it is closed), its slide (the data's
// animation moves "MainPanel") and the observer of the player's robot.
struct MenuDataParamsRobotMain {
    MenuDataParamsRobotMain();
    ~MenuDataParamsRobotMain();
    MenuDataParamsRobotMain(const MenuDataParamsRobotMain&) = delete;
    MenuDataParamsRobotMain& operator=(const MenuDataParamsRobotMain&) = delete;

    // The callback "Menu_ParamsRobot_Animation" and the animation "Animation".
    class Data : public AnimationDialogData {
    public:
        Data()
            : AnimationDialogData("ParamsRobot", "Menu_ParamsRobot_Animation", Menu_ParamsRobot_Animation)
        {
        }
    };

    // The direct children of "MainPanel".
    struct Items {
        DialogItem* mainPanel = nullptr;
        DialogItem* toolTips = nullptr;
        DialogText* name = nullptr;
        DialogText* type = nullptr;
        DialogText* health = nullptr;
        DialogText* capacity = nullptr;
        DialogText* speed = nullptr;
        DialogText* power = nullptr;
        DialogText* energy = nullptr;
        DialogText* armour = nullptr;
        DialogText* shield = nullptr;
    };

    DialogManager* manager = nullptr;
    DialogItem* root = nullptr;
    Items items;
    Data data;
    std::unique_ptr<ObserverDialog> robotObserver;
    // The root's id while it is in the Interface's list of dialogs that
    // follow modifier changes; 0 when it is not.
    int32_t listening = 0;
};

// The object while it exists, else null.
extern MenuDataParamsRobotMain* MenuDataParamsRobotMainInstance;

} // namespace DlgWrk
