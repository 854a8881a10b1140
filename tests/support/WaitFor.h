#pragma once

#include "tests/support/TestTime.h"

#include <chrono>
#include <thread>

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

// waitFor with a pause between looks: for what another process brings
// about.
template <class Done>
bool waitPolling(Done done, std::chrono::milliseconds deadline,
                 std::chrono::milliseconds pause = std::chrono::milliseconds(50))
{
    return waitFor(done, [pause] { std::this_thread::sleep_for(pause); }, deadline);
}

} // namespace engine::testing
