/*
 * Accepts a text offered to the HUD chat input and discards it.
 */
#include "game/screens/HudStandIn.h"

void OfferHudChatText(const std::string&) {}
