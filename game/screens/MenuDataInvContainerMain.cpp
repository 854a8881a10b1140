/*
 * Holds the container inventory's object pointer, null until assigned.
 */
#include "game/screens/MenuDataInvContainerMain.h"

namespace DlgWrk {

MenuDataInvContainerMain* MenuDataInvContainerMainInstance = nullptr;

} // namespace DlgWrk
