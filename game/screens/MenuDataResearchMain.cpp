#include "game/screens/MenuDataResearchMain.h"

namespace DlgWrk {

MenuDataResearchMain* MenuDataResearchMainInstance = nullptr;

} // namespace DlgWrk
