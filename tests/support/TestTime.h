#pragma once

#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace engine::testing {

// How many times slower than a quiet machine this run is: the factor
// scripts/run-tests.sh measures before the tests start and passes in
// KORVANT_TEST_TIME_SCALE; 1 without it, never less. A deadline a test waits
// for is a bound on a fault, not a measure of speed, so it grows with a
// loaded or slow machine instead of failing there.
inline double timeScale()
{
    static const double scale = [] {
        const char* value = std::getenv("KORVANT_TEST_TIME_SCALE");
        double parsed = 1.0;
        if (value)
            std::from_chars(value, value + std::strlen(value), parsed);
        return parsed > 1.0 && parsed < 1000.0 ? parsed : 1.0;
    }();
    return scale;
}

// A deadline of a quiet machine, stretched by the run's factor.
template <class Rep, class Period>
std::chrono::milliseconds scaled(std::chrono::duration<Rep, Period> deadline)
{
    const auto ms = std::chrono::duration_cast<std::chrono::duration<double, std::milli>>(deadline);
    return std::chrono::milliseconds(static_cast<long long>(ms.count() * timeScale()));
}

} // namespace engine::testing
