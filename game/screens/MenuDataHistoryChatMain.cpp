/*
 * Holds the chat history viewer's object pointer, null until assigned.
 */
#include "game/screens/MenuDataHistoryChatMain.h"

namespace DlgWrk {

MenuDataHistoryChatMain* MenuDataHistoryChatMainInstance = nullptr;

} // namespace DlgWrk
