/*
 * Null-tolerant std::string helpers, bounded printf-style formatting and ASCII-only case handling.
 * FormatString, FormatStringV and AppendFormat all go through formatLimited, which formats into a
 * stack buffer of kFormatLimit + 1 bytes and cuts the result there.
 */
#include "game/base/StringHelpers.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

constexpr size_t kNameLimit = 12;

char lowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// The formatted text cut to kFormatLimit characters.
__attribute__((format(printf, 1, 0))) std::string formatLimited(const char* format, va_list args)
{
    char buffer[kFormatLimit + 1];
    // vsnprintf returns the length the full output would have, so it is clamped: 3000 characters
    // of output keep the first 2047.
    const int written = std::vsnprintf(buffer, sizeof buffer, format, args);
    if (written < 0)
        return {};
    return std::string(buffer, std::min(static_cast<size_t>(written), kFormatLimit));
}

} // namespace

std::string MakeString(const char* text)
{
    std::string result;
    // Shares AssignString's rule that null gives an empty string.
    AssignString(result, text);
    return result;
}

std::string CopyCString(const std::string& text)
{
    // Going through c_str() stops at the first zero byte: contents "ab\0cd" give "ab".
    return std::string(text.c_str());
}

void AssignString(std::string& target, const char* text)
{
    if (!text) {
        target.clear();
        return;
    }
    // Compares contents, not pointers, so handing a string its own text, or an equal one, skips
    // the assignment.
    if (target == text)
        return;
    target = text;
}

const char* AssignAndGetText(std::string& target, const char* text)
{
    AssignString(target, text);
    return target.c_str();
}

void AppendString(std::string& target, const char* text)
{
    if (text)
        target += text;
}

void FormatString(std::string& target, const char* format, ...)
{
    if (!format) {
        target.clear();
        return;
    }
    va_list args;
    // Started and ended around exactly one formatting pass, as a va_list can be read only once.
    va_start(args, format);
    FormatStringV(target, format, args);
    va_end(args);
}

void FormatStringV(std::string& target, const char* format, va_list args)
{
    if (!format) {
        target.clear();
        return;
    }
    target = formatLimited(format, args);
}

void AppendFormat(std::string& target, const char* format, ...)
{
    if (!format)
        return;
    va_list args;
    va_start(args, format);
    // Formats into a temporary and appends it, so the existing text does not count against
    // kFormatLimit.
    target += formatLimited(format, args);
    va_end(args);
}

bool StringEquals(const std::string& a, const std::string& b)
{
    // Sizes first, then bytes, so embedded zero bytes take part in the comparison.
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size()) == 0;
}

void ToLowerInPlace(std::string& text)
{
    for (char& c : text)
        c = lowerAscii(c);
}

int CompareNoCase(const char* a, const char* b)
{
    if (!a || !b)
        return (a ? 1 : 0) - (b ? 1 : 0);
    for (;; ++a, ++b) {
        const int left = static_cast<unsigned char>(lowerAscii(*a));
        const int right = static_cast<unsigned char>(lowerAscii(*b));
        // Stopping on left == 0 after the equality test means both texts ended at the same place.
        if (left != right || left == 0)
            return left - right;
    }
}

bool IsValidName(const char* text)
{
    if (!text)
        return false;
    size_t length = 0;
    for (const char* p = text; *p; ++p, ++length) {
        const char c = *p;
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        // length counts the characters before this one, so twelve characters pass and a thirteenth
        // fails.
        if (!allowed || length >= kNameLimit)
            return false;
    }
    return true;
}
