#include "game/screens/MenuDataParamsRobotMain.h"

#include "game/screens/ScreenWorkers.h"

namespace DlgWrk {

MenuDataParamsRobotMain* MenuDataParamsRobotMainInstance = nullptr;

bool MenuDataParamsRobotMain::Data::Init(DialogManager& manager)
{
    if (initialised)
        return true;
    LoadAnimation(animation, FindDataElement(manager, "ParamsRobot"), "Animation", "Menu_ParamsRobot_Animation",
                  Menu_ParamsRobot_Animation);
    initialised = 1;
    return true;
}

} // namespace DlgWrk
