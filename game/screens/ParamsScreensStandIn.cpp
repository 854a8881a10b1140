/*
 * Toggles "ParamsRobot" at once: closes it when open, otherwise opens it.
 */
#include "game/screens/ParamsScreensStandIn.h"

#include "game/ui/DialogManager.h"

void ToggleRobotParams(DialogManager& manager)
{
    if (manager.IsOpen("ParamsRobot"))
        manager.CloseDialog("ParamsRobot");
    else
        manager.OpenDialog("ParamsRobot");
}
