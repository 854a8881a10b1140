#include "game/screens/MenuDataGetQuestMain.h"

#include "game/model/ObserverDialog.h"

namespace DlgWrk {

MenuDataGetQuestMain* MenuDataGetQuestMainInstance = nullptr;

MenuDataGetQuestMain::MenuDataGetQuestMain() = default;
MenuDataGetQuestMain::~MenuDataGetQuestMain() = default;

} // namespace DlgWrk
