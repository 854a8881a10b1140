#include "engine/renderer/Types.h"

#include <cmath>

namespace engine {

namespace {

// Low byte of the float x 255 truncated toward zero; a value that no integer
// holds matches no byte.
bool byteMatches(uint8_t byte, float value)
{
    const float scaled = value * 255.0f;
    if (!std::isfinite(scaled) || std::fabs(scaled) >= 2147483648.0f)
        return false;
    return byte == static_cast<uint8_t>(static_cast<int32_t>(scaled));
}

bool floatMatches(float value, uint8_t byte)
{
    return value == byte / 255.0f;
}

} // namespace

bool operator!=(const Color4B& left, const Color4F& right)
{
    return !(byteMatches(left.r, right.r) && byteMatches(left.g, right.g) && byteMatches(left.b, right.b)
             && byteMatches(left.a, right.a));
}

bool operator!=(const Color4F& left, const Color4B& right)
{
    return !(floatMatches(left.r, right.r) && floatMatches(left.g, right.g) && floatMatches(left.b, right.b)
             && floatMatches(left.a, right.a));
}

} // namespace engine
