#pragma once

#include <string>

// What the world control asks of the HUD before the HUD's capacity frame
// and chat input are in; each does nothing until then. The HUD screens
// replace this file.

// The robot's capacity frame flashes: the robot is overloaded.
void FlashRobotCapacityFrame();
// The HUD's chat input "Message" is offered a text (a unit's name).
void OfferHudChatText(const std::string& text);
