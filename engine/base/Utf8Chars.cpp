/*
 * Keeps a UTF-8 text as a vector with one string per character, so erase and insert work by
 * character index. assign and insert both split their text through split, and toString joins the
 * pieces back in order.
 */
#include "engine/base/Utf8Chars.h"

#include "engine/base/StringUtils.h"

#include <iterator>

namespace engine {

namespace {

bool isContinuation(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

std::vector<std::string> split(const std::string& text)
{
    std::vector<std::string> chars;
    const char* p = text.c_str();
    // An empty text, or one for which utf8CharCount gives zero, yields no characters.
    if (*p == '\0' || StringUtils::utf8CharCount(p) == 0)
        return chars;
    // The text is well formed: a character is its lead byte and the
    // continuation bytes after it.
    while (*p) {
        size_t length = 1;
        // Continuation bytes have the form 10xxxxxx, so a three-byte character becomes one piece
        // of length 3.
        while (isContinuation(p[length]))
            ++length;
        chars.emplace_back(p, length);
        p += length;
    }
    return chars;
}

} // namespace

void Utf8Chars::assign(const std::string& text)
{
    _chars = split(text);
}

std::string Utf8Chars::toString() const
{
    std::string text;
    for (const std::string& ch : _chars)
        text += ch;
    return text;
}

bool Utf8Chars::erase(size_t index)
{
    if (index >= _chars.size())
        return false;
    _chars.erase(_chars.begin() + static_cast<std::ptrdiff_t>(index));
    return true;
}

bool Utf8Chars::insert(size_t index, const std::string& text)
{
    // Text that splits into nothing inserts nothing, yet still returns true when the index is in
    // range.
    std::vector<std::string> chars = split(text);
    if (index > _chars.size())
        return false;
    _chars.insert(_chars.begin() + static_cast<std::ptrdiff_t>(index),
                  std::make_move_iterator(chars.begin()), std::make_move_iterator(chars.end()));
    return true;
}

} // namespace engine
