/*
 * Converts between UTF-8 and UTF-16 through the engine's StringUtils.
 */
#include "game/base/WideText.h"

#include "engine/base/StringUtils.h"

std::u16string Utf8ToWide(const std::string& text)
{
    std::u16string wide;
    // Invalid bytes are replaced before converting; if the conversion still fails, the result is
    // cleared instead of returning partial text.
    if (!engine::StringUtils::UTF8ToUTF16(engine::StringUtils::replaceInvalidUtf8(text), wide))
        wide.clear();
    return wide;
}

std::string WideToUtf8(const std::u16string& text)
{
    std::string narrow;
    engine::StringUtils::UTF16ToUTF8(text, narrow);
    return narrow;
}
