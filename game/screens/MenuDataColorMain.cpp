#include "game/screens/MenuDataColorMain.h"

namespace DlgWrk {

MenuDataColorMain* MenuDataColorMainInstance = nullptr;

} // namespace DlgWrk
