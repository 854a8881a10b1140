/*
 * Defines the robot upgrade screen's global and its constructor and destructor, here where
 * ObserverDialog is complete for both unique_ptr members.
 */
#include "game/screens/MenuDataUpgradeRobotMain.h"

#include "game/client/ObserverDialog.h"

namespace DlgWrk {

MenuDataUpgradeRobotMain* MenuDataUpgradeRobotMainInstance = nullptr;

MenuDataUpgradeRobotMain::MenuDataUpgradeRobotMain() = default;
MenuDataUpgradeRobotMain::~MenuDataUpgradeRobotMain() = default;

} // namespace DlgWrk
