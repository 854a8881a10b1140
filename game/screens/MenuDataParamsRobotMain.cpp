#include "game/screens/MenuDataParamsRobotMain.h"

namespace DlgWrk {

MenuDataParamsRobotMain* MenuDataParamsRobotMainInstance = nullptr;

} // namespace DlgWrk
