#include "game/screens/HistoryChatStandIn.h"

// Accepts each stored history line and does nothing with it.
void HistoryChatAddLine(const std::string&, int32_t, int32_t) {}
