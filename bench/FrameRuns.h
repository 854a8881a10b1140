#pragma once

// Frames of the GL benchmarks: one frame timed as a side of a pair
// (PairedRuns.h), and the run of frames of a benchmark without a baseline.

#include "bench/PairedRuns.h"
#include "engine/platform/GLCall.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <chrono>
#include <cstdint>
#include <string>

// Keep freed memory in the process: a frame's allocations must not turn into
// system calls.
inline void keepFreedMemory()
{
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
    mallopt(M_MMAP_THRESHOLD, 256 * 1024 * 1024);
}

// One frame: its time includes the driver finishing it; its CPU time is the
// time until the last GL call returned (the engine's and the driver's work on
// this thread).
template <class Frame>
SideTime timeFrame(Frame frame)
{
    const uint64_t drawsBefore = engine::glcall::drawCallCount();
    const auto begin = std::chrono::steady_clock::now();
    frame();
    const auto submitted = std::chrono::steady_clock::now();
    engine::glcall::finish();
    const auto finished = std::chrono::steady_clock::now();
    return {std::chrono::duration<double>(finished - begin).count(),
            std::chrono::duration<double>(submitted - begin).count(),
            static_cast<double>(engine::glcall::drawCallCount() - drawsBefore)};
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
}

// Two sides of frames in turns (see runPairs), skipped with the set-up's
// error when there is one.
template <class FrameA, class FrameB>
void runFramePairs(benchmark::State& state, const std::string& error, FrameA a, FrameB b)
{
    if (!error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    runPairs(state, [&a] { return timeFrame(a); }, [&b] { return timeFrame(b); });
}
