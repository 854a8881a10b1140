/*
 * Reads numeric and text attributes of tinyxml2 elements with parsers that ignore the locale.
 * Integers go through parseInteger, whose 64-bit magnitude is capped before the public readers
 * clamp (int) or wrap (unsigned) to 32 bits. Floats go through std::from_chars, and results that
 * are out of range or not finite count as failures.
 */
#include "game/ui/XmlAttributes.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

const char* skipBlanks(const char* text)
{
    while (*text && std::isspace(static_cast<unsigned char>(*text)))
        ++text;
    return text;
}

// "%d" over 64 bits, clamped to the 32-bit range instead of overflowing.
bool parseInteger(const char* text, int64_t& value)
{
    text = skipBlanks(text);
    bool negative = false;
    if (*text == '+' || *text == '-')
        negative = *text++ == '-';
    // A sign with no digit after it, or no digit at all, is no number, and the output stays
    // untouched.
    if (!std::isdigit(static_cast<unsigned char>(*text)))
        return false;
    // 2^40 lies above every 32-bit magnitude, so the cap changes no clamped result while keeping
    // magnitude * 10 inside int64.
    constexpr int64_t kCap = int64_t{1} << 40;
    int64_t magnitude = 0;
    for (; std::isdigit(static_cast<unsigned char>(*text)); ++text)
        magnitude = std::min(kCap, magnitude * 10 + (*text - '0'));
    value = negative ? -magnitude : magnitude;
    return true;
}

// One "%f" number after blanks; the position after it, or null (value
// untouched) when there is none.
const char* parseFloat(const char* text, float& value)
{
    text = skipBlanks(text);
    // from_chars takes a minus sign but not a plus, so a plus is skipped here.
    if (*text == '+')
        ++text;
    const char* end = text;
    while (*end)
        ++end;
    float parsed = 0.0f;
    const auto result = std::from_chars(text, end, parsed);
    // "inf", "nan" and values beyond float's range all fail, and value stays as it was.
    if (result.ec != std::errc() || !std::isfinite(parsed))
        return nullptr;
    value = parsed;
    return result.ptr;
}

} // namespace

bool ReadIntAttribute(const tinyxml2::XMLElement* element, const char* name, int32_t& value)
{
    const char* text = element ? element->Attribute(name) : nullptr;
    int64_t parsed = 0;
    if (!text || !parseInteger(text, parsed))
        return false;
    // For example, "5000000000" clamps to 2147483647.
    value = static_cast<int32_t>(std::clamp<int64_t>(parsed, std::numeric_limits<int32_t>::min(),
                                                     std::numeric_limits<int32_t>::max()));
    return true;
}

// "-1" gives 4294967295, and "5000000000" wraps to 705032704.
bool ReadUnsignedAttribute(const tinyxml2::XMLElement* element, const char* name, uint32_t& value)
{
    const char* text = element ? element->Attribute(name) : nullptr;
    int64_t parsed = 0;
    if (!text || !parseInteger(text, parsed))
        return false;
    // "%u" takes a negative number modulo 2^32.
    value = static_cast<uint32_t>(parsed);
    return true;
}

bool ReadFloatAttribute(const tinyxml2::XMLElement* element, const char* name, float& value)
{
    const char* text = element ? element->Attribute(name) : nullptr;
    return text && parseFloat(text, value) != nullptr;
}

int ReadFloatList(const char* text, float* values, int count)
{
    int read = 0;
    // A failed parse makes text null, which ends the loop: "1 2 x 4" with count 4 reads 2 values.
    while (text && read < count) {
        text = parseFloat(text, values[read]);
        if (text)
            ++read;
    }
    return read;
}

std::string AttributeText(const tinyxml2::XMLElement* element, const char* name, size_t limit)
{
    const char* text = element ? element->Attribute(name) : nullptr;
    std::string result = text ? text : "";
    // The limit counts bytes; the default npos keeps the whole text.
    if (result.size() > limit)
        result.resize(limit);
    return result;
}
