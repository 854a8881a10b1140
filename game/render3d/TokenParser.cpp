/*
 * Splits script and console text into tokens, one call at a time, into a single static buffer.
 * TokenCursor wraps ParseToken and turns tokens into numbers, clamping integers to the int32
 * range.
 */
#include "game/render3d/TokenParser.h"

#include "game/base/ToolkitStrings.h"

#include <cmath>
#include <cstddef>
#include <limits>
#include <strings.h>

namespace {

constexpr size_t kTokenBuffer = 1024;

} // namespace

// Read as a signed byte, so the bytes of UTF-8 sequences count as blanks.
bool IsTokenSeparator(char c)
{
    return c != '\0' && static_cast<signed char>(c) <= 32;
}

const char* ParseToken(const char** cursor)
{
    static char s_token[kTokenBuffer];
    s_token[0] = '\0';
    if (!cursor || !*cursor)
        return s_token;

    const char* at = *cursor;
    // Repeats until neither blanks nor a "//" comment lead, so comments on successive lines are
    // all skipped.
    for (;;) {
        while (IsTokenSeparator(*at))
            ++at;
        if (at[0] != '/' || at[1] != '/')
            break;
        while (*at != '\0' && *at != '\n')
            ++at;
    }

    size_t length = 0;
    // Characters past the 1,023rd are dropped but still consumed, so an overlong token is read
    // whole and returned truncated.
    const auto keep = [&length](char c) {
        if (length < kTokenBuffer - 1)
            s_token[length++] = c;
    };
    bool quoted = false;
    if (*at == '"') {
        quoted = true;
        ++at;
        while (*at != '\0' && *at != '"')
            keep(*at++);
        if (*at == '"')
            ++at;
    } else {
        while (*at != '\0' && !IsTokenSeparator(*at))
            keep(*at++);
    }
    s_token[length] = '\0';
    *cursor = (*at == '\0' && length == 0 && !quoted) ? nullptr : at;
    return s_token;
}

float ScriptNumber(const std::string& token)
{
    const float value = ParseFloat(token.c_str());
    return std::isnan(value) ? 0.0f : value;
}

float TokenCursor::NextNumber()
{
    return ScriptNumber(Next());
}

int32_t TokenCursor::NextInteger()
{
    // Clamped before the cast because converting an out-of-range float to int is undefined.
    // Otherwise it truncates towards zero: 3.9 gives 3, −3.9 gives −3.
    const float value = NextNumber();
    if (value >= static_cast<float>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (value <= static_cast<float>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

bool IsWord(const std::string& token, const char* word)
{
    return strcasecmp(token.c_str(), word) == 0;
}
