#pragma once

// The frame loop shared by the GL benchmarks that measure the engine against
// a raw GL batch.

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

inline void frameArgs(benchmark::internal::Benchmark* b)
{
    b->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
}

// One frame() per iteration, skipped with the set-up's error when there is
// one. Frame time includes the driver finishing the frame; the counter
// cpuCounter is the time until the last GL call returned (the engine's and
// the driver's work on this thread), "draw_calls" the draws per frame.
// prepare() runs before each frame, outside that time.
template <class Prepare, class Frame>
void runFrames(benchmark::State& state, const std::string& error, const char* cpuCounter, Prepare prepare,
               Frame frame)
{
    if (!error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    double cpuSeconds = 0.0;
    uint64_t draws = 0;
    for (auto _ : state) {
        prepare();
        const uint64_t drawsBefore = engine::glcall::drawCallCount();
        const auto begin = std::chrono::steady_clock::now();
        frame();
        const auto submitted = std::chrono::steady_clock::now();
        engine::glcall::finish();
        cpuSeconds += std::chrono::duration<double>(submitted - begin).count();
        draws += engine::glcall::drawCallCount() - drawsBefore;
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters[cpuCounter] = cpuSeconds * 1000.0 / frames;
    state.counters["draw_calls"] = static_cast<double>(draws) / frames;
}
