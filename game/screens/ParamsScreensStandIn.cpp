#include "game/screens/ParamsScreensStandIn.h"

#include "game/ui/DialogManager.h"

void ToggleRobotParams(DialogManager& manager)
{
    if (manager.IsOpen("ParamsRobot"))
        manager.CloseDialog("ParamsRobot");
    else
        manager.OpenDialog("ParamsRobot");
}

void SwitchToRobotParams(DialogManager& manager)
{
    if (!manager.IsOpen("ParamsHero"))
        return;
    manager.CloseDialog("ParamsHero");
    if (!manager.IsOpen("ParamsRobot"))
        manager.OpenDialog("ParamsRobot");
}
