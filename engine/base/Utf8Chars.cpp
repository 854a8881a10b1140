#include "engine/base/Utf8Chars.h"

#include "engine/base/StringUtils.h"

#include <iterator>

namespace engine {

namespace {

// Only called on text already checked to be well formed.
size_t charLength(unsigned char lead)
{
    if (lead < 0xC0)
        return 1;
    if (lead < 0xE0)
        return 2;
    if (lead < 0xF0)
        return 3;
    return 4;
}

std::vector<std::string> split(const std::string& text)
{
    std::vector<std::string> chars;
    const char* p = text.c_str();
    if (*p == '\0' || StringUtils::utf8CharCount(p) == 0)
        return chars;
    while (*p) {
        const size_t length = charLength(static_cast<unsigned char>(*p));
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
    std::vector<std::string> chars = split(text);
    if (index > _chars.size())
        return false;
    _chars.insert(_chars.begin() + static_cast<std::ptrdiff_t>(index),
                  std::make_move_iterator(chars.begin()), std::make_move_iterator(chars.end()));
    return true;
}

} // namespace engine
