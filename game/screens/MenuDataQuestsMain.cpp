#include "game/screens/MenuDataQuestsMain.h"

namespace DlgWrk {

MenuDataQuestsMain* MenuDataQuestsMainInstance = nullptr;

} // namespace DlgWrk
