/*
 * Holds the in-game panel's object pointer, null while no panel exists.
 */
#include "game/screens/MenuDataGameMainStandIn.h"

namespace DlgWrk {

MenuDataGameMain* MenuDataGameMainInstance = nullptr;

} // namespace DlgWrk
