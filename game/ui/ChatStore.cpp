/*
 * Keeps the HUD's chat lines, each tagged with its channel's bit, and filters them through mask
 * when showing them. It also keeps a short list of sent lines that cursor moves through for
 * recall. Add and AddSentLine trim to their limits; ShowRecent only reads.
 */
#include "game/ui/ChatStore.h"

#include "game/ui/DialogText.h"

#include <algorithm>

namespace {

// Clears the display and appends the lines, one per line, then lays it out.
void Fill(DialogText& display, const std::vector<const std::string*>& lines, size_t first)
{
    display.ClearText();
    for (size_t i = first; i < lines.size(); ++i) {
        if (display.GetCharCount(true) > 0)
            display.AppendNewLine();
        display.AppendReadyText(*lines[i]);
    }
    display.Relayout();
}

} // namespace

uint32_t ChatStore::ChannelBit(int32_t channel)
{
    // The remainder is taken of a non-negative number, so channel 0 (and any
    // other) never shifts by a negative amount.
    const int64_t shift = (static_cast<int64_t>(channel) % 32 + 32 + 31) % 32;
    return uint32_t{1} << shift;
}

bool ChatStore::Add(const char* text, int32_t channel)
{
    if (!text)
        return false;
    const uint32_t bit = ChannelBit(channel);
    _lines.push_back({bit, text});
    while (_lines.size() > kLineLimit)
        _lines.pop_front();
    return (mask & bit) != 0;
}

void ChatStore::ShowRecent(DialogText* display) const
{
    if (!display)
        return;
    std::vector<const std::string*> shown;
    // Walks from newest to oldest, so the newest shown lines are the ones taken.
    for (auto line = _lines.rbegin(); line != _lines.rend() && shown.size() < kShownLines; ++line) {
        if (mask & line->channelBit)
            shown.push_back(&line->text);
    }
    // Restores oldest-first order for display.
    std::reverse(shown.begin(), shown.end());
    display->ClearText();
    if (shown.empty()) {
        display->Relayout();
        return;
    }
    const float room = static_cast<float>(display->h - 2 * display->innerBorderH);
    size_t first = 0;
    Fill(*display, shown, first);
    // Each retry refills the display without the oldest line, re-measuring until the text fits the
    // height inside the borders.
    while (display->GetTextExtent().height > room && first + 1 < shown.size())
        Fill(*display, shown, ++first);
}

void ChatStore::AddSentLine(const char* text)
{
    if (!text || !*text)
        return;
    const std::string line(text);
    if (auto equal = std::find(_sent.begin(), _sent.end(), line); equal != _sent.end())
        _sent.erase(equal);
    _sent.push_back(line);
    if (_sent.size() > kSentLineLimit)
        _sent.erase(_sent.begin(), _sent.end() - static_cast<std::ptrdiff_t>(kSentLineLimit));
    // A cursor equal to the size means past the last entry.
    cursor = _sent.size();
}
