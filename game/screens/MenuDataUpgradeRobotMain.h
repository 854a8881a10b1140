#pragma once

#include "game/screens/DialogData.h"

namespace DlgWrk {

// The state of the robot upgrade screen ("UpgradeRobot"),
// kept from the dialog manager's construction to its destruction; the
// screen adds its own fields.
struct MenuDataUpgradeRobotMain {
    // Reads nothing: only marks itself initialised.
    class Data : public DialogData {};

    Data data;
};

// The object while it exists, else null.
extern MenuDataUpgradeRobotMain* MenuDataUpgradeRobotMainInstance;

} // namespace DlgWrk
