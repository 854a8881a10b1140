#include "game/screens/MenuDataParamsHeroMain.h"

namespace DlgWrk {

MenuDataParamsHeroMain* MenuDataParamsHeroMainInstance = nullptr;

} // namespace DlgWrk
