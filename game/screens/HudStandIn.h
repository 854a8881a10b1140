#pragma once

#include <string>

// What the world control asks of the HUD before the HUD's chat input takes
// offered texts; it does nothing until then. The HUD's chat replaces this file.

// The HUD's chat input "Message" is offered a text (a unit's name).
void OfferHudChatText(const std::string& text);
