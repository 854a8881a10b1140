/*
 * One global linear congruential generator: RandomDraw steps the 32-bit state and returns 15 of
 * its bits, RandomRange scales a draw onto a to b, and ResetRandomRange puts the state back to 1.
 */
#include "game/base/RandomRange.h"

#include <cstdint>

namespace {

constexpr uint32_t kInitialState = 1;
constexpr uint32_t kMultiplier = 1103515245u;
constexpr uint32_t kIncrement = 12345u;
constexpr float kValueMaximum = 32767.0f;

uint32_t s_state = kInitialState;

} // namespace

int RandomDraw()
{
    // Unsigned arithmetic, so the product wraps modulo 2^32; the draw is bits 16 to 30 of the new
    // state.
    s_state = s_state * kMultiplier + kIncrement;
    return static_cast<int>(s_state >> 16) & 0x7fff;
}

int RandomRange(int a, int b)
{
    const int r = RandomDraw();
    // Single precision, as the game has always drawn: r = 32767 gives b.
    const float span = static_cast<float>(static_cast<int64_t>(b) + 1) - static_cast<float>(a);
    const float value = span * static_cast<float>(r) / kValueMaximum + static_cast<float>(a);
    const int result = static_cast<int>(value);
    // The scaled value can reach b + 1, which is pulled back to b.
    return result > b ? b : result;
}

void ResetRandomRange()
{
    s_state = kInitialState;
}
