#pragma once

#include "tests/support/TestTime.h"

#include <chrono>

namespace engine::testing {

// Runs step() until done() holds or the deadline (of a quiet machine,
// scaled by the run's factor) has passed; true when it held. For conditions
// another thread or the scheduler brings about: no test sleeps for a fixed
// time.
template <class Done, class Step>
bool waitFor(Done done, Step step, std::chrono::milliseconds deadline = std::chrono::seconds(30))
{
    const auto end = std::chrono::steady_clock::now() + scaled(deadline);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        step();
    }
    return true;
}

} // namespace engine::testing
