/*
 * Holds the chat options pop-up's object pointer, null until assigned.
 */
#include "game/screens/MenuDataChatOptionMain.h"

namespace DlgWrk {

MenuDataChatOptionMain* MenuDataChatOptionMainInstance = nullptr;

} // namespace DlgWrk
