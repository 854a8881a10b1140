// Decodes a 1024 x 1024 PVRTC level (4 and 2 bits a pixel) in software and,
// as the baseline, a DXT1 level of the same size, repetitions interleaved;
// prints min / median / max of the time ratio PVRTC / DXT1 over the
// repetitions.

#include "engine/renderer/PvrtcDecoder.h"
#include "engine/renderer/S3tcDecoder.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kSide = 1024;
constexpr int kRepetitions = 7;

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

void BM_Dxt1(benchmark::State& state)
{
    Bytes out(static_cast<size_t>(kSide) * kSide * 4);
    for (auto _ : state) {
        engine::s3tcDecode(blocks().data(), out.data(), kSide, kSide, 1);
        benchmark::DoNotOptimize(out.data());
    }
}

void BM_Pvrtc(benchmark::State& state)
{
    Bytes out(static_cast<size_t>(kSide) * kSide * 4);
    for (auto _ : state) {
        engine::pvrtcDecompress(blocks().data(), state.range(0) == 2, kSide, kSide, out.data());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kSide * kSide);
}

BENCHMARK(BM_Dxt1)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);
BENCHMARK(BM_Pvrtc)->Arg(4)->Arg(2)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);

// Keeps every repetition's time by benchmark name.
class RepetitionReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration)
                times[run.benchmark_name()].push_back(run.GetAdjustedRealTime());
        }
    }

    void printRatios(const std::string& name, const std::string& baseline) const
    {
        const auto a = times.find(name);
        const auto b = times.find(baseline);
        if (a == times.end() || b == times.end())
            return;
        std::vector<double> ratios;
        for (size_t i = 0; i < std::min(a->second.size(), b->second.size()); ++i)
            ratios.push_back(a->second[i] / b->second[i]);
        if (ratios.empty())
            return;
        std::sort(ratios.begin(), ratios.end());
        std::printf("%s / %s: min %.2fx, median %.2fx, max %.2fx over %zu repetitions\n", name.c_str(),
                    baseline.c_str(), ratios.front(), ratios[ratios.size() / 2], ratios.back(), ratios.size());
    }

    std::map<std::string, std::vector<double>> times;
};

} // namespace

int main(int argc, char** argv)
{
    // Both sides see the same machine state only when their runs alternate.
    std::vector<char*> args(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    args.push_back(interleave.data());
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 1;
    blocks();
    RepetitionReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios("BM_Pvrtc/4/repeats:7", "BM_Dxt1/repeats:7");
    reporter.printRatios("BM_Pvrtc/2/repeats:7", "BM_Dxt1/repeats:7");
    benchmark::Shutdown();
    return 0;
}
