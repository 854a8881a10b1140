/*
 * Defines the poll screen's global, null until MenuDataSet publishes an object.
 */
#include "game/screens/MenuDataPollMain.h"

namespace DlgWrk {

MenuDataPollMain* MenuDataPollMainInstance = nullptr;

} // namespace DlgWrk
