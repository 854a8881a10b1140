#include "game/screens/HudStandIn.h"

void FlashRobotCapacityFrame() {}

void OfferHudChatText(const std::string&) {}
