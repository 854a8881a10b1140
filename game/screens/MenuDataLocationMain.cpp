/*
 * Defines the location screen's global and its constructor and destructor out of line, where
 * ObserverDialog is a complete type.
 */
#include "game/screens/MenuDataLocationMain.h"

#include "game/client/ObserverDialog.h"

namespace DlgWrk {

MenuDataLocationMain* MenuDataLocationMainInstance = nullptr;

MenuDataLocationMain::MenuDataLocationMain() = default;
// Defaulted here so the unique_ptr member can delete its observer.
MenuDataLocationMain::~MenuDataLocationMain() = default;

} // namespace DlgWrk
