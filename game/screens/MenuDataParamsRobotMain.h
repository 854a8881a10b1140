#pragma once

#include "game/screens/AnimationDialogData.h"
#include "game/screens/ScreenWorkers.h"

namespace DlgWrk {

// The state of the robot parameters screen ("ParamsRobot"),
// kept from the dialog manager's construction to its destruction; the
// screen adds its own fields.
struct MenuDataParamsRobotMain {
    // The callback "Menu_ParamsRobot_Animation" and the animation "Animation".
    class Data : public AnimationDialogData {
    public:
        Data()
            : AnimationDialogData("ParamsRobot", "Menu_ParamsRobot_Animation", Menu_ParamsRobot_Animation)
        {
        }
    };

    Data data;
};

// The object while it exists, else null.
extern MenuDataParamsRobotMain* MenuDataParamsRobotMainInstance;

} // namespace DlgWrk
