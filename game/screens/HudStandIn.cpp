#include "game/screens/HudStandIn.h"

void FlashRobotCapacityFrame() {}

void UnfocusHudChatInput() {}

void OfferHudChatText(const std::string&) {}
