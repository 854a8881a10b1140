#pragma once

// Two sides of a comparison (ours and its baseline) measured in turns within
// one benchmark: every iteration times one round of each side, the order
// swapping from one round to the next (ab, ba, ab, ...), so that a busy
// machine weighs on both alike. Each repetition records the ratio of its two
// sides' total times; PairReporter prints min / median / max over the
// repetitions with the load average.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <chrono>
#include <ctime>
#include <string>

// What one round of a side cost: wall time, the part of it until the last
// call returned (GL sides: the time before glFinish), the CPU time the
// calling thread spent in that part (not counting the time other programs
// took the core from it), and draw calls.
struct SideTime {
    double seconds = 0.0;
    double cpuSeconds = 0.0;
    double threadSeconds = 0.0;
    double draws = 0.0;

    SideTime& operator+=(const SideTime& other)
    {
        seconds += other.seconds;
        cpuSeconds += other.cpuSeconds;
        threadSeconds += other.threadSeconds;
        draws += other.draws;
        return *this;
    }
};

// The calling thread's CPU time so far.
inline double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// A side without a GPU: the whole call is CPU time. Work a side needs
// around it (resetting a store, making a fresh folder) stays outside the call.
template <class Work>
SideTime timeCall(Work work)
{
    const double threadBegin = threadCpuSeconds();
    const auto begin = std::chrono::steady_clock::now();
    work();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    return {seconds, seconds, threadCpuSeconds() - threadBegin, 0.0};
}

// A side of a few microseconds, timed on its second pass: on a warm cache,
// as in a loop of its own, rather than after the other side's pass.
template <class Work>
SideTime timeWarmCall(Work work)
{
    work();
    return timeCall(work);
}

// The sums of a repetition's rounds.
struct PairTotals {
    SideTime a;
    SideTime b;
    double rounds = 0.0;
};

// Whether the next round starts with side a: it alternates over every round
// of the process, so that a run of one round per repetition swaps too.
inline bool nextRoundStartsWithA()
{
    static bool aFirst = false;
    aFirst = !aFirst;
    return aFirst;
}

// Runs a() and b() in turns, each returning its SideTime. Counters per
// repetition: "ratio" = a's time / b's time, and each side's mean time per
// round in ms ("a_ms", "b_ms").
template <class SideA, class SideB>
PairTotals runPairs(benchmark::State& state, SideA a, SideB b)
{
    PairTotals totals;
    for (auto _ : state) {
        if (nextRoundStartsWithA()) {
            totals.a += a();
            totals.b += b();
        } else {
            totals.b += b();
            totals.a += a();
        }
    }
    totals.rounds = static_cast<double>(state.iterations());
    if (totals.rounds <= 0.0 || totals.a.seconds <= 0.0 || totals.b.seconds <= 0.0)
        return totals;
    state.counters["ratio"] = totals.a.seconds / totals.b.seconds;
    state.counters["a_ms"] = totals.a.seconds * 1000.0 / totals.rounds;
    state.counters["b_ms"] = totals.b.seconds * 1000.0 / totals.rounds;
    return totals;
}

inline constexpr int kPairRepetitions = 5;
inline constexpr double kPairMinSeconds = 1.0;
// Long enough for one round of each side: first allocations, caches and
// connections are made before anything is timed.
inline constexpr double kPairWarmUpSeconds = 0.1;

// A warm-up, then five repetitions of at least a second each (a dozen
// rounds of the slower GL frames). A benchmark may ask for more repetitions
// or another time after this.
inline void pairArgs(benchmark::internal::Benchmark* b)
{
    b->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MinWarmUpTime(kPairWarmUpSeconds)
        ->MinTime(kPairMinSeconds)
        ->Repetitions(kPairRepetitions);
}

// As pairArgs, but one round per repetition, for sides that take seconds;
// see runRoundPairs for their warm-up.
inline void pairRoundArgs(benchmark::internal::Benchmark* b)
{
    b->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(kPairRepetitions);
}

// Runs a benchmark of pairRoundArgs whose sides take a std::string& for a
// failure, which skips the repetition. The library warms up no benchmark of
// a fixed count, so the first repetition (warmedUp is the benchmark's own
// flag) begins with an untimed round of each side: first connections,
// caches and allocations.
template <class SideA, class SideB>
void runRoundPairs(benchmark::State& state, bool& warmedUp, SideA a, SideB b)
{
    std::string error;
    if (!warmedUp) {
        warmedUp = true;
        a(error);
        b(error);
    }
    runPairs(state, [&a, &error] { return a(error); }, [&b, &error] { return b(error); });
    if (!error.empty())
        state.SkipWithError(error.c_str());
}

// Keep freed memory in the process: a round's allocations must not turn
// into system calls that one side happens to pay for.
inline void keepFreedMemory()
{
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
    mallopt(M_MMAP_THRESHOLD, 256 * 1024 * 1024);
}
