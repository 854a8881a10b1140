// Decodes a 1024 x 1024 PVRTC level (4 and 2 bits a pixel) in software and,
// as the baseline, a DXT1 level of the same size, in alternating rounds;
// prints min / median / max of the time ratio PVRTC / DXT1 over the rounds.

#include "bench/RoundReporter.h"
#include "engine/renderer/PvrtcDecoder.h"
#include "engine/renderer/S3tcDecoder.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

constexpr int kSide = 1024;
constexpr int kRounds = 7;

using Bytes = std::vector<unsigned char>;

const Bytes& blocks()
{
    // Room for DXT1 (8 bytes per 4 x 4) and PVRTC (8 bytes per 4 x 4 or 8 x 4).
    static const Bytes data = [] {
        Bytes out(static_cast<size_t>(kSide / 4) * (kSide / 4) * 8);
        unsigned seed = 1;
        for (unsigned char& b : out) {
            seed = seed * 1103515245u + 12345u;
            b = static_cast<unsigned char>(seed >> 16);
        }
        return out;
    }();
    return data;
}

void dxt1(benchmark::State& state)
{
    Bytes out(static_cast<size_t>(kSide) * kSide * 4);
    for (auto _ : state) {
        engine::s3tcDecode(blocks().data(), out.data(), kSide, kSide, 1);
        benchmark::DoNotOptimize(out.data());
    }
}

void pvrtc(benchmark::State& state, bool is2bpp)
{
    Bytes out(static_cast<size_t>(kSide) * kSide * 4);
    for (auto _ : state) {
        engine::pvrtcDecompress(blocks().data(), is2bpp, kSide, kSide, out.data());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kSide * kSide);
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    blocks();
    for (int round = 0; round < kRounds; ++round) {
        auto add = [&](const std::string& name, auto function) {
            benchmark::RegisterBenchmark(roundName(name, round).c_str(), function)
                ->Unit(benchmark::kMillisecond)
                ->MinTime(0.3);
        };
        add("Dxt1", dxt1);
        add("Pvrtc4", [](benchmark::State& s) { pvrtc(s, false); });
        add("Pvrtc2", [](benchmark::State& s) { pvrtc(s, true); });
    }
    RoundReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintTimeRatio("PVRTC 4 bits a pixel / DXT1, 1024 x 1024", "Pvrtc4", "Dxt1");
    reporter.PrintTimeRatio("PVRTC 2 bits a pixel / DXT1, 1024 x 1024", "Pvrtc2", "Dxt1");
    benchmark::Shutdown();
    return 0;
}
