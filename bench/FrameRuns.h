#pragma once

// Frames of the GL benchmarks as sides of a pair (PairedRuns.h), with the
// CPU time and draw calls of each, and the run of frames of a benchmark
// without a baseline.

#include "bench/PairedRuns.h"
#include "engine/platform/GLCall.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <string>

// One frame: its time includes the driver finishing it; its CPU time is the
// time until the last GL call returned (the engine's and the driver's work on
// this thread).
template <class Frame>
SideTime timeFrame(Frame frame)
{
    const uint64_t drawsBefore = engine::glcall::drawCallCount();
    const double threadBegin = threadCpuSeconds();
    const auto begin = std::chrono::steady_clock::now();
    frame();
    const auto submitted = std::chrono::steady_clock::now();
    const double threadSubmitted = threadCpuSeconds();
    engine::glcall::finish();
    const auto finished = std::chrono::steady_clock::now();
    return {std::chrono::duration<double>(finished - begin).count(),
            std::chrono::duration<double>(submitted - begin).count(), threadSubmitted - threadBegin,
            static_cast<double>(engine::glcall::drawCallCount() - drawsBefore)};
}

// Two sides returning timeFrame's SideTime in turns (see runPairs), skipped
// with the set-up's error when there is one. Counters besides runPairs':
// each side's CPU time per frame ("a_cpu_ms", "b_cpu_ms"), the CPU a spends
// over b per frame ("cpu_over_ms"), a's draw calls per frame ("a_draws"), and
// the main thread's own CPU time per frame, which a busy machine does not
// inflate ("a_thread_ms", "b_thread_ms", their ratio "thread_ratio").
template <class SideA, class SideB>
void runFrameSides(benchmark::State& state, const std::string& error, SideA a, SideB b)
{
    if (!error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    const PairTotals totals = runPairs(state, a, b);
    if (totals.rounds <= 0.0)
        return;
    state.counters["a_cpu_ms"] = totals.a.cpuSeconds * 1000.0 / totals.rounds;
    state.counters["b_cpu_ms"] = totals.b.cpuSeconds * 1000.0 / totals.rounds;
    state.counters["cpu_over_ms"] = (totals.a.cpuSeconds - totals.b.cpuSeconds) * 1000.0 / totals.rounds;
    state.counters["a_draws"] = totals.a.draws / totals.rounds;
    state.counters["a_thread_ms"] = totals.a.threadSeconds * 1000.0 / totals.rounds;
    state.counters["b_thread_ms"] = totals.b.threadSeconds * 1000.0 / totals.rounds;
    if (totals.b.threadSeconds > 0.0)
        state.counters["thread_ratio"] = totals.a.threadSeconds / totals.b.threadSeconds;
}

// Two frames in turns, each timed whole.
template <class FrameA, class FrameB>
void runFramePairs(benchmark::State& state, const std::string& error, FrameA a, FrameB b)
{
    runFrameSides(state, error, [&a] { return timeFrame(a); }, [&b] { return timeFrame(b); });
}

// A benchmark of frames with no baseline: counter "cpu_ms" per frame.
template <class Frame>
void runFrames(benchmark::State& state, const std::string& error, Frame frame)
{
    if (!error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    SideTime total;
    for (auto _ : state)
        total += timeFrame(frame);
    state.counters["cpu_ms"] = total.cpuSeconds * 1000.0 / static_cast<double>(state.iterations());
    state.counters["thread_ms"] = total.threadSeconds * 1000.0 / static_cast<double>(state.iterations());
}
