#include "game/screens/MenuDataParamsRobotMain.h"

#include "game/model/ObserverDialog.h"

namespace DlgWrk {

MenuDataParamsRobotMain* MenuDataParamsRobotMainInstance = nullptr;

MenuDataParamsRobotMain::MenuDataParamsRobotMain() = default;
MenuDataParamsRobotMain::~MenuDataParamsRobotMain() = default;

} // namespace DlgWrk
