#include "game/screens/MenuDataCraftMain.h"

namespace DlgWrk {

MenuDataCraftMain* MenuDataCraftMainInstance = nullptr;

} // namespace DlgWrk
