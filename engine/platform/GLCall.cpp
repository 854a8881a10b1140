/*
 * Defines the per-function counters, zeroes them all on reset, and totals the two draw-call
 * counters.
 */
#include "engine/platform/GLCall.h"

#include <algorithm>
#include <iterator>

namespace engine::glcall {

uint64_t g_callCounts[static_cast<size_t>(Fn::Count_)] = {};

void resetCallCounts()
{
    std::fill(std::begin(g_callCounts), std::end(g_callCounts), 0);
}

uint64_t drawCallCount()
{
    return callCount(Fn::DrawArrays) + callCount(Fn::DrawElements);
}

} // namespace engine::glcall
