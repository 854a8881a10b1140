/*
 * Holds the cargo inventory's object pointer, null until assigned.
 */
#include "game/screens/MenuDataInvCargoMain.h"

namespace DlgWrk {

MenuDataInvCargoMain* MenuDataInvCargoMainInstance = nullptr;

} // namespace DlgWrk
