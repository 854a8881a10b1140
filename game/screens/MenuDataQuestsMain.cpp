/*
 * Defines the quest log's global and its constructor and destructor, here where ObserverDialog is
 * complete for the observer vector.
 */
#include "game/screens/MenuDataQuestsMain.h"

#include "game/client/ObserverDialog.h"

namespace DlgWrk {

MenuDataQuestsMain* MenuDataQuestsMainInstance = nullptr;

MenuDataQuestsMain::MenuDataQuestsMain() = default;
MenuDataQuestsMain::~MenuDataQuestsMain() = default;

} // namespace DlgWrk
