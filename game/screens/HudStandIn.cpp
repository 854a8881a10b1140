#include "game/screens/HudStandIn.h"

void UnfocusHudChatInput() {}

void OfferHudChatText(const std::string&) {}
