/*
 * Defines the research screen's global and its constructor and destructor, here where
 * ObserverDialog is complete for both unique_ptr members.
 */
#include "game/screens/MenuDataResearchMain.h"

#include "game/client/ObserverDialog.h"

namespace DlgWrk {

MenuDataResearchMain* MenuDataResearchMainInstance = nullptr;

MenuDataResearchMain::MenuDataResearchMain() = default;
MenuDataResearchMain::~MenuDataResearchMain() = default;

} // namespace DlgWrk
