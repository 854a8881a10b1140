#pragma once

#include <cstdint>
#include <string>

// What the chat history asks of its viewer ("HistoryChat") before the viewer
// is in; the viewer replaces this file.

// A line the history stored on a channel (separator flag 1 for a dated
// separator): the open viewer shows it when it shows that channel.
void HistoryChatAddLine(const std::string& line, int32_t channel, int32_t separator);
