/*
 * Scans and rewrites dialog-text markup: finds links and colour escapes, parses and formats "\c<r
 * g b>" colours, rebuilds the colour stack still open at a text's end, strips markup, collapses
 * "%%" and cuts text at UTF-8 boundaries. OpenColorEscapes and StripTextMarkup both measure a
 * colour escape with ColorEscapeEnd, so they agree on where one stops. The functions keep no
 * state, and CutUtf8's result points into the caller's text.
 */
#include "game/ui/TextMarkup.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace TextMarkup {

bool IsLinkAt(std::string_view text, size_t at)
{
    // Clamping the position to the size makes a position past the end give an empty rest instead
    // of an out_of_range throw from substr.
    const std::string_view rest = text.substr(std::min(at, text.size()));
    return rest.starts_with("http://") || rest.starts_with("https://");
}

size_t LinkEnd(std::string_view text, size_t at)
{
    const size_t end = text.find_first_of(" \\", at);
    return end == std::string_view::npos ? text.size() : end;
}

size_t ColorEscapeEnd(std::string_view text, size_t at)
{
    // Callers tell an unclosed escape apart by the character before the returned end not being
    // '>'.
    const size_t close = text.find('>', at);
    return close == std::string_view::npos ? text.size() : close + 1;
}

engine::Color4F ParseColorEscape(std::string_view escape)
{
    constexpr int kMaximum = 255;
    int values[3] = {0, 0, 0};
    int count = 0;
    size_t i = 0;
    // Non-digits such as 'c', '<', blanks and '>' are skipped, and at most three numbers are
    // taken.
    while (i < escape.size() && count < 3) {
        if (escape[i] < '0' || escape[i] > '9') {
            ++i;
            continue;
        }
        // Clamping on every digit keeps the value at most 255 and keeps long digit runs from
        // overflowing: "300" goes 3, 30, then min(255, 300) = 255.
        int value = 0;
        for (; i < escape.size() && escape[i] >= '0' && escape[i] <= '9'; ++i)
            value = std::min(kMaximum, value * 10 + (escape[i] - '0'));
        values[count++] = value;
    }
    // For example, "\c<255 128 0>" gives (1, about 0.502, 0, 1); channels with no number stay 0.
    return engine::Color4F(static_cast<float>(values[0]) / 255.0f, static_cast<float>(values[1]) / 255.0f,
                           static_cast<float>(values[2]) / 255.0f, 1.0f);
}

std::string OpenColorEscapes(std::string_view text, size_t depth)
{
    std::vector<std::string_view> open;
    size_t i = 0;
    // The bound i + 1 < size keeps text[i + 1] in range, so a lone trailing backslash is ignored.
    while (i + 1 < text.size()) {
        if (text[i] != kEscape) {
            ++i;
            continue;
        }
        const char code = text[i + 1];
        if (code == 'c') {
            const size_t end = ColorEscapeEnd(text, i);
            // An unclosed push runs to the end of the text, so the scan stops without keeping it.
            if (text[end - 1] != '>')
                break;
            // At full depth a push overwrites the top instead of growing: with depth 2, pushes A,
            // B, C leave A, C. With depth 0 the empty check lets the first push in, after which it
            // behaves as depth 1.
            if (open.size() >= depth && !open.empty())
                open.back() = text.substr(i, end - i);
            else
                open.push_back(text.substr(i, end - i));
            i = end;
        } else if (code == 'b') {
            // A pop with nothing open is ignored.
            if (!open.empty())
                open.pop_back();
            i += 2;
        } else {
            // A second backslash begins an escape of its own.
            i += code == kEscape ? 1 : 2;
        }
    }
    std::string pushed;
    for (std::string_view escape : open)
        pushed += escape;
    return pushed;
}

} // namespace TextMarkup

std::string StripTextMarkup(std::string_view text)
{
    std::string plain;
    plain.reserve(text.size());
    // An unclosed "\c" drops the rest of the text. Any other backslash drops itself and the next
    // character, and a trailing backslash moves i past the size, which ends the loop.
    for (size_t i = 0; i < text.size();) {
        if (text[i] != TextMarkup::kEscape) {
            plain += text[i++];
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == 'c')
            i = TextMarkup::ColorEscapeEnd(text, i);
        else
            i += 2;
    }
    return plain;
}

std::string FormatColorEscape(const engine::Color4F& color)
{
    char escape[96];
    // "%.0f" rounds each channel, so kLinkColor formats as "\c<65 105 225>"; channels outside 0 to
    // 1 are not clamped.
    std::snprintf(escape, sizeof escape, "\\c<%.0f %.0f %.0f>", static_cast<double>(color.r) * 255.0,
                  static_cast<double>(color.g) * 255.0, static_cast<double>(color.b) * 255.0);
    return escape;
}

std::string CollapsePercentSigns(std::string_view text)
{
    std::string shown;
    shown.reserve(text.size());
    // Only the second '%' of a pair is skipped: "50%%%" gives "50%%", because the last '%' has no
    // partner.
    for (size_t i = 0; i < text.size(); ++i) {
        shown += text[i];
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == '%')
            ++i;
    }
    return shown;
}

std::string_view CutUtf8(std::string_view text, size_t limit)
{
    if (text.size() <= limit)
        return text;
    // The byte at limit is the first one dropped. If it is a continuation byte, the character
    // straddles the cut, so end backs up to that character's lead byte and drops it whole: "aé"
    // (61 C3 A9) with limit 2 gives "a".
    size_t end = limit;
    // Back over continuation bytes to the start of the cut character.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}
