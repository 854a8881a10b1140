#include "game/screens/MenuDataLocationMain.h"

namespace DlgWrk {

MenuDataLocationMain* MenuDataLocationMainInstance = nullptr;

} // namespace DlgWrk
