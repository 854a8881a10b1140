/*
 * Defines the repair screen's global and its constructor and destructor, here where ObserverDialog
 * is complete for the unique_ptr.
 */
#include "game/screens/MenuDataRepairMain.h"

#include "game/client/ObserverDialog.h"

namespace DlgWrk {

MenuDataRepairMain* MenuDataRepairMainInstance = nullptr;

MenuDataRepairMain::MenuDataRepairMain() = default;
MenuDataRepairMain::~MenuDataRepairMain() = default;

} // namespace DlgWrk
