/*
 * Holds the entity options pop-up's object pointer, null until assigned.
 */
#include "game/screens/MenuDataEntityOptionMain.h"

namespace DlgWrk {

MenuDataEntityOptionMain* MenuDataEntityOptionMainInstance = nullptr;

} // namespace DlgWrk
