#include "game/screens/MenuDataGetQuestMain.h"

namespace DlgWrk {

MenuDataGetQuestMain* MenuDataGetQuestMainInstance = nullptr;

} // namespace DlgWrk
