#pragma once

#include <cstdint>
#include <string>

class DialogItem;

// The HUD's chat as the chat sink and the world control reach it: the chat
// display "ChatDisplay", the chat input "Message" and the channel flag
// buttons "FlagsChannel" (channel 0) with its children "Ch1" to "Ch11", all
// of the open "Game" panel. Each does nothing while the panel is not open.

// Appends a ready line to the chat display ("%%" shows as "%"); when the
// display then overflows its inner height it is rebuilt from the chat store.
void AddHudChatMessage(const std::string& line);
// Gives the chat input the keyboard focus, except while "InGame" is open or
// the player has no robot, or a destroyed one.
void FocusHudChatInput();
// The chat input gives the focus up when it has it (event 39 to itself).
void UnfocusHudChatInput();
// The flag button of a hidden channel (0 to 11) starts flashing, unless its
// notified mark (its user value) is set already; the mark is then set. The
// HUD clears the mark.
void FlashHudChatChannel(int32_t channel);
// The flag button of a channel; null when the panel or the button is not
// there.
DialogItem* FindHudChatChannelButton(int32_t channel);
