#include "game/world/ToolkitStrings.h"

#include <cctype>
#include <charconv>
#include <cstring>

void StringCopyBounded(const char* source, char* destination, size_t n)
{
    if (!destination || n == 0)
        return;
    const size_t length = source ? strnlen(source, n - 1) : 0;
    if (length > 0)
        std::memcpy(destination, source, length);
    destination[length] = '\0';
}

float ParseFloat(const char* text)
{
    if (!text)
        return 0.0f;
    while (*text && std::isspace(static_cast<unsigned char>(*text)))
        ++text;
    // from_chars takes a minus but not a plus.
    if (*text == '+' && text[1] != '-')
        ++text;
    float value = 0.0f;
    const char* end = text + std::strlen(text);
    const std::from_chars_result result = std::from_chars(text, end, value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        // strtof's answer for a number too large or too small for a float.
        double wide = 0.0;
        std::from_chars(text, end, wide, std::chars_format::general);
        return static_cast<float>(wide);
    }
    return result.ec == std::errc() ? value : 0.0f;
}
