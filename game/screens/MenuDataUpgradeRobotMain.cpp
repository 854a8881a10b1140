#include "game/screens/MenuDataUpgradeRobotMain.h"

namespace DlgWrk {

MenuDataUpgradeRobotMain* MenuDataUpgradeRobotMainInstance = nullptr;

} // namespace DlgWrk
