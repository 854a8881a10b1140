#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

class DialogText;

// The lines the HUD's chat display shows, each with its channel's bit, the
// mask of the channels shown, and the lines the player sent (for recall in
// the chat input). Main thread only.
class ChatStore {
public:
    static constexpr size_t kLineLimit = 999;
    static constexpr size_t kSentLineLimit = 9;
    // At most this many lines are shown at once.
    static constexpr size_t kShownLines = 12;

    struct Line {
        uint32_t channelBit = 0;
        std::string text;
    };

    // Channel c has bit 1 << ((c + 31) mod 32): channel 1 bit 0, channel 0
    // bit 31.
    static uint32_t ChannelBit(int32_t channel);

    // Appends the line, dropping the oldest beyond the limit; whether its
    // channel is shown. A null text is ignored (false).
    bool Add(const char* text, int32_t channel);
    // Fills the display with the newest shown lines (at most 12), dropping
    // the oldest of them until the rest fits its inner height; one line
    // that does not fit stays. Nothing for a null display.
    void ShowRecent(DialogText* display) const;
    // An equal earlier entry goes, the text is appended, the oldest dropped
    // beyond the limit, and the cursor goes to the end. Null or empty texts
    // are ignored.
    void AddSentLine(const char* text);

    bool IsShown(int32_t channel) const { return (mask & ChannelBit(channel)) != 0; }
    const std::deque<Line>& GetLines() const { return _lines; }
    const std::vector<std::string>& GetSentLines() const { return _sent; }

    // The channels shown; the HUD's filter buttons change it.
    uint32_t mask = 0xFFFFFFFFu;
    // Into the sent lines; their count is the end.
    size_t cursor = 0;

private:
    std::deque<Line> _lines;
    std::vector<std::string> _sent;
};
