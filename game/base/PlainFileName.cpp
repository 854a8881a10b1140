/*
 * Checks and repairs single path components: IsPlainFileName rejects any text that could reach
 * another folder, and ToPlainFileName rewrites such text byte for byte after cutting it to
 * kLongestName bytes.
 */
#include "game/base/PlainFileName.h"

namespace {

// Well below the 255 bytes of a file name, leaving room for a prefix.
constexpr size_t kLongestName = 200;

bool isSeparatorOrControl(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return c == '/' || c == '\\' || byte < 0x20 || byte == 0x7f;
}

} // namespace

bool IsPlainFileName(std::string_view text)
{
    if (text.empty() || text.find("..") != std::string_view::npos)
        return false;
    for (char c : text) {
        if (isSeparatorOrControl(c))
            return false;
    }
    return true;
}

std::string ToPlainFileName(std::string_view text)
{
    const std::string_view source = text.substr(0, kLongestName);
    std::string name(source);
    for (size_t i = 0; i < source.size(); ++i) {
        // A dot is replaced when either neighbour is a dot, so "a...b" becomes "a___b" while the
        // lone dot of "x.txt" stays.
        const bool dotPair = source[i] == '.'
            && ((i + 1 < source.size() && source[i + 1] == '.') || (i > 0 && source[i - 1] == '.'));
        if (isSeparatorOrControl(source[i]) || dotPair)
            name[i] = '_';
    }
    return name.empty() ? "_" : name;
}
