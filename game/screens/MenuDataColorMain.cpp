/*
 * The defaults are defined here, where ObserverDialog is a complete type for the unique_ptr
 * member; the global is defined here too.
 */
#include "game/screens/MenuDataColorMain.h"

#include "game/client/ObserverDialog.h"

namespace DlgWrk {

MenuDataColorMain* MenuDataColorMainInstance = nullptr;

MenuDataColorMain::MenuDataColorMain() = default;
MenuDataColorMain::~MenuDataColorMain() = default;

} // namespace DlgWrk
