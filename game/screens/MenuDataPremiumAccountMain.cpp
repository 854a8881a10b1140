/*
 * Defines the premium account screen's global, null until MenuDataSet publishes one.
 */
#include "game/screens/MenuDataPremiumAccountMain.h"

namespace DlgWrk {

MenuDataPremiumAccountMain* MenuDataPremiumAccountMainInstance = nullptr;

} // namespace DlgWrk
