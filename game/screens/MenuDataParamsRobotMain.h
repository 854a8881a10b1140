#pragma once

#include "game/screens/DialogData.h"
#include "game/ui/DialogAnimation.h"

namespace DlgWrk {

// The state of the robot parameters screen ("ParamsRobot"), kept from the dialog manager's construction to
// its destruction; the screen adds its own fields.
struct MenuDataParamsRobotMain {
    class Data : public DialogData {
    public:
        // The callback "Menu_ParamsRobot_Animation" and the animation "Animation".
        bool Init(DialogManager& manager) override;

        DialogAnimation animation;
    };

    Data data;
};

// The object while it exists, else null.
extern MenuDataParamsRobotMain* MenuDataParamsRobotMainInstance;

} // namespace DlgWrk
