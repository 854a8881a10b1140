/*
 * Defines the quest offers screen's global. The defaults are defined here, where ObserverDialog is
 * a complete type for the unique_ptr member.
 */
#include "game/screens/MenuDataGetQuestMain.h"

#include "game/client/ObserverDialog.h"

namespace DlgWrk {

MenuDataGetQuestMain* MenuDataGetQuestMainInstance = nullptr;

MenuDataGetQuestMain::MenuDataGetQuestMain() = default;
MenuDataGetQuestMain::~MenuDataGetQuestMain() = default;

} // namespace DlgWrk
