#pragma once

// Two sides of a comparison (the engine and its baseline) measured in turns
// within one benchmark: every iteration times one round of each side, the
// order swapping from one iteration to the next, so that a busy machine
// weighs on both alike. Each repetition reports the ratio of its two sides'
// total times; PairReporter prints min / median / max over the repetitions.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

// What one round of a side cost: wall time, the part of it until the last
// call returned (GL sides: the time before glFinish), and draw calls.
struct SideTime {
    double seconds = 0.0;
    double cpuSeconds = 0.0;
    double draws = 0.0;

    SideTime& operator+=(const SideTime& other)
    {
        seconds += other.seconds;
        cpuSeconds += other.cpuSeconds;
        draws += other.draws;
        return *this;
    }
};

// A side without a GPU: the whole call is CPU time.
template <class Work>
SideTime timeCall(Work work)
{
    const auto begin = std::chrono::steady_clock::now();
    work();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    return {seconds, seconds, 0.0};
}

inline constexpr int kPairRepetitions = 5;

inline double minimumOf(const std::vector<double>& values)
{
    return values.empty() ? 0.0 : *std::min_element(values.begin(), values.end());
}

inline double maximumOf(const std::vector<double>& values)
{
    return values.empty() ? 0.0 : *std::max_element(values.begin(), values.end());
}

// Five repetitions of at least a second each (a dozen rounds of the slower
// GL frames), with their min, median and max.
inline void pairArgs(benchmark::internal::Benchmark* b)
{
    b->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MinTime(1.0)
        ->Repetitions(kPairRepetitions)
        ->ReportAggregatesOnly(true)
        ->ComputeStatistics("min", minimumOf)
        ->ComputeStatistics("max", maximumOf);
}

// Runs a() and b() in turns (ab, ba, ab, ...), each returning its SideTime.
// Counters per repetition: "ratio" = a's time / b's time, each side's mean
// time and CPU time in ms ("a_ms", "b_ms", "a_cpu_ms", "b_cpu_ms"), the CPU
// a spends over b per round ("cpu_over_ms") and a's draw calls per round.
template <class SideA, class SideB>
void runPairs(benchmark::State& state, SideA a, SideB b)
{
    SideTime totalA;
    SideTime totalB;
    bool aFirst = true;
    for (auto _ : state) {
        if (aFirst) {
            totalA += a();
            totalB += b();
        } else {
            totalB += b();
            totalA += a();
        }
        aFirst = !aFirst;
    }
    const double rounds = static_cast<double>(state.iterations());
    if (rounds <= 0.0 || totalB.seconds <= 0.0)
        return;
    state.counters["ratio"] = totalA.seconds / totalB.seconds;
    state.counters["a_ms"] = totalA.seconds * 1000.0 / rounds;
    state.counters["b_ms"] = totalB.seconds * 1000.0 / rounds;
    state.counters["a_cpu_ms"] = totalA.cpuSeconds * 1000.0 / rounds;
    state.counters["b_cpu_ms"] = totalB.cpuSeconds * 1000.0 / rounds;
    state.counters["cpu_over_ms"] = (totalA.cpuSeconds - totalB.cpuSeconds) * 1000.0 / rounds;
    state.counters["a_draws"] = totalA.draws / rounds;
}
