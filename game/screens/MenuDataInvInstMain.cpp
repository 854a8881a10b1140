/*
 * Holds the MenuDataInvInstMain object pointer, null until assigned.
 */
#include "game/screens/MenuDataInvInstMain.h"

namespace DlgWrk {

MenuDataInvInstMain* MenuDataInvInstMainInstance = nullptr;

} // namespace DlgWrk
