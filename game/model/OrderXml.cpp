/*
 * Parses order attributes without the locale, integers by hand with clamping to the int32 range
 * and floats with std::from_chars, each after skipping the six C whitespace characters. The three
 * public readers find the element or its first named child and give 0 when it, its parent or the
 * attribute is missing.
 */
#include "game/model/OrderXml.h"

#include <tinyxml2.h>

#include <charconv>
#include <cstring>
#include <limits>

namespace {

const char* SkipBlanks(const char* text)
{
    while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r' || *text == '\v' || *text == '\f')
        ++text;
    return text;
}

// Leading blanks, a sign and digits; beyond the int range the nearest limit.
int32_t ParseInt(const char* text)
{
    if (!text)
        return 0;
    text = SkipBlanks(text);
    bool negative = false;
    if (*text == '+' || *text == '-')
        negative = *text++ == '-';
    int64_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        value = value * 10 + (*text - '0');
        // Stops once past 2147483648 so the int64 cannot overflow; that bound is kept so that
        // "-2147483648" yields the minimum exactly, while "99999999999" clamps to the maximum.
        if (value > static_cast<int64_t>(std::numeric_limits<int32_t>::max()) + 1)
            break;
    }
    value = negative ? -value : value;
    if (value > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

// The leading number of the text.
float ParseFloat(const char* text)
{
    if (!text)
        return 0.0f;
    text = SkipBlanks(text);
    // std::from_chars rejects a leading plus, so it is skipped here.
    if (*text == '+')
        ++text;
    float value = 0.0f;
    const auto result = std::from_chars(text, text + std::strlen(text), value);
    // Text with no leading number, or out of float range, gives 0.
    return result.ec == std::errc() ? value : 0.0f;
}

} // namespace

int32_t ReadOrderChildInt(const tinyxml2::XMLElement* parent, const char* child, const char* attribute)
{
    const tinyxml2::XMLElement* element = parent ? parent->FirstChildElement(child) : nullptr;
    return element ? ParseInt(element->Attribute(attribute)) : 0;
}

float ReadOrderChildFloat(const tinyxml2::XMLElement* parent, const char* child, const char* attribute)
{
    const tinyxml2::XMLElement* element = parent ? parent->FirstChildElement(child) : nullptr;
    return element ? ParseFloat(element->Attribute(attribute)) : 0.0f;
}

int32_t ReadOrderInt(const tinyxml2::XMLElement* element, const char* attribute)
{
    return element ? ParseInt(element->Attribute(attribute)) : 0;
}
