#include "game/screens/MenuDataRestoreMain.h"

namespace DlgWrk {

MenuDataRestoreMain* MenuDataRestoreMainInstance = nullptr;

} // namespace DlgWrk
