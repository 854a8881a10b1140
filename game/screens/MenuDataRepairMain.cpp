#include "game/screens/MenuDataRepairMain.h"

namespace DlgWrk {

MenuDataRepairMain* MenuDataRepairMainInstance = nullptr;

} // namespace DlgWrk
