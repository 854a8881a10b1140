/*
 * Defines the robot parameters screen's global and its constructor and destructor, here where
 * ObserverDialog is complete for the unique_ptr member.
 */
#include "game/screens/MenuDataParamsRobotMain.h"

#include "game/client/ObserverDialog.h"

namespace DlgWrk {

MenuDataParamsRobotMain* MenuDataParamsRobotMainInstance = nullptr;

MenuDataParamsRobotMain::MenuDataParamsRobotMain() = default;
MenuDataParamsRobotMain::~MenuDataParamsRobotMain() = default;

} // namespace DlgWrk
