// Decodes a 1024 x 1024 PVRTC level (4 and 2 bits a pixel) in software and,
// as the baseline, a DXT1 level of the same size, in turns; prints min /
// median / max of the time ratio PVRTC / DXT1 over the repetitions.

#include "bench/PairReporter.h"
#include "bench/PairedRuns.h"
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

void decodeDxt1(Bytes& out)
{
    engine::s3tcDecode(blocks().data(), out.data(), kSide, kSide, 1);
    benchmark::DoNotOptimize(out.data());
}

// PVRTC's decode in turns with DXT1's.
void pvrtcPairs(benchmark::State& state, bool is2bpp)
{
    Bytes out(static_cast<size_t>(kSide) * kSide * 4);
    runPairs(
        state,
        [&out, is2bpp] {
            return timeCall([&out, is2bpp] {
                engine::pvrtcDecompress(blocks().data(), is2bpp, kSide, kSide, out.data());
                benchmark::DoNotOptimize(out.data());
            });
        },
        [&out] { return timeCall([&out] { decodeDxt1(out); }); });
}

void BM_Pvrtc4(benchmark::State& state)
{
    pvrtcPairs(state, false);
}

void BM_Pvrtc2(benchmark::State& state)
{
    pvrtcPairs(state, true);
}

BENCHMARK(BM_Pvrtc4)->Apply(pairArgs)->Repetitions(kRounds);
BENCHMARK(BM_Pvrtc2)->Apply(pairArgs)->Repetitions(kRounds);

} // namespace

int main(int argc, char** argv)
{
    blocks();
    return runPairedBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        reporter.printRatio("PVRTC 4 bits a pixel / DXT1, 1024 x 1024", "BM_Pvrtc4", "PVRTC / DXT1", "PVRTC", "DXT1");
        reporter.printRatio("PVRTC 2 bits a pixel / DXT1, 1024 x 1024", "BM_Pvrtc2", "PVRTC / DXT1", "PVRTC", "DXT1");
    });
}
