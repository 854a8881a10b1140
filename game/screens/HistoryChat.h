#pragma once

#include <cstdint>
#include <string>

// The chat history viewer "HistoryChat" (worker Menu_HistoryChat,
// ScreenWorkers.h): one channel's log as the rows of "MessageList", one
// button per channel 0 to 11, and the buttons that quote a row into the
// chat input, keep it on channel 0, delete it or clear the channel. Ctrl+C
// copies the selected row without markup.

// A line the chat history stored on a channel (separator flag 1 for a dated
// separator): the open viewer shows it when it shows that channel.
void HistoryChatAddLine(const std::string& line, int32_t channel, int32_t separator);
