#pragma once

class DialogManager;

// Stand-ins for the parameter screens' slides, until those screens are
// built: the robot parameters screen ("ParamsRobot") opens and closes at
// once, without its animation.

// Opens "ParamsRobot" when it is closed, else closes it.
void ToggleRobotParams(DialogManager& manager);
