#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class DialogItem;

namespace DlgWrk {
struct MenuDataGameMain;
} // namespace DlgWrk

// The HUD's chat as the chat sink, the world control and the panel reach
// it: the chat display "ChatDisplay", the chat input "Message" (worker
// Edit_Chat, ScreenWorkers.h), the channel filter buttons "FlagsChannel"
// (channel 0) with its children "Ch1" to "Ch11", the channel choice buttons
// "Ch1" to "Ch11" of "SelectChannel", and the buttons "Send", "OpenHistory"
// and "ChangeNotification", all of the open "Game" panel. Each call does
// nothing while the panel is not open.

// The chat part of the panel's opening: the filter buttons show the channel
// mask, every channel button learns its channel, the display shows the
// recent lines, the chosen channel's button is chosen (which focuses the
// input) and the buttons get their click hooks.
void OpenHudChat(DlgWrk::MenuDataGameMain& panel);
// Sends what the input holds: a chat command runs here, "#n text" chooses
// channel n (1 to 6 or 11) and sends the text from its first blank on, a
// line on the private channel 4 is whispered to the fire target (a slash
// command goes on channel 2), any other line goes on the chosen channel.
void SendHudChatMessage();
// Appends a ready line to the chat display ("%%" shows as "%"); when the
// display then overflows its inner height its oldest lines go until the
// rest fits (one line that does not fit stays).
void AddHudChatMessage(const std::string& line);
// Offers a text (a unit's name) to the chat input: it goes in at the
// cursor and the input takes the focus.
void OfferHudChatText(const std::string& text);
// Gives the chat input the keyboard focus, except while "InGame" is open or
// the player's robot is destroyed (a wreck); with no hero or robot at all
// it takes the focus as with one.
void FocusHudChatInput();
// A pop-up of the chat hands a key to the HUD's root worker: its answer,
// -1 while the HUD is closed.
int32_t PassKeyToHud(uint32_t event, intptr_t a, intptr_t p);
// The chat input gives the focus up when it has it (event 39 to itself).
void UnfocusHudChatInput();
// The flag button of a hidden channel (0 to 11) starts flashing, unless its
// notified mark (its user value) is set already; the mark is then set. The
// HUD clears the mark.
void FlashHudChatChannel(int32_t channel);
// The flag button of a channel; null when the panel or the button is not
// there.
DialogItem* FindHudChatChannelButton(int32_t channel);
// The channel choice button of a channel (1 to 11); null when the panel or
// the button is not there.
DialogItem* FindHudChatChoiceButton(int32_t channel);
// The channel the input sends on.
int32_t GetHudChatChannel();

// The number that follows "#" in a chat line, read in decimal after
// optional blanks and a sign; no digits or a number beyond 32 bits give 0.
int32_t ParseChatChannelNumber(std::string_view text);
