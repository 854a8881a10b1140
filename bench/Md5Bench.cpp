// Hashes 64 MiB with the game's Md5Buffer and with OpenSSL's MD5, the two
// interleaved round by round, and prints Md5Buffer's throughput as a share of
// OpenSSL's (min / median / max over the rounds, with the load average). The
// self-update hashes the whole executable twice, so this is its cost.

#include "game/app/Md5.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr size_t kBytes = 64u << 20;
constexpr int kRounds = 7;
constexpr int kIterationsPerRound = 3;

const std::vector<uint8_t>& input()
{
    static const std::vector<uint8_t> bytes = [] {
        std::vector<uint8_t> data(kBytes);
        uint32_t seed = 1;
        for (uint8_t& byte : data) {
            seed = seed * 1103515245u + 12345u;
            byte = static_cast<uint8_t>(seed >> 16);
        }
        return data;
    }();
    return bytes;
}

void hashWithMd5Buffer(benchmark::State& state)
{
    uint8_t digest[16];
    for (auto _ : state) {
        Md5Buffer(input().data(), input().size(), digest);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kBytes));
}

void hashWithOpenSsl(benchmark::State& state)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    for (auto _ : state) {
        if (!EVP_Digest(input().data(), input().size(), digest, &length, EVP_md5(), nullptr))
            state.SkipWithError("EVP_Digest failed");
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kBytes));
}

// Keeps the time of every run for the ratios printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            times[run.benchmark_name()] = run.GetAdjustedRealTime();
    }

    std::map<std::string, double> times;
};

std::string roundName(const char* side, int round)
{
    return std::string(side) + "/round:" + std::to_string(round);
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    input();
    // Round by round, OpenSSL first, so both sides of a round see the same
    // machine state.
    for (int round = 1; round <= kRounds; ++round) {
        using Side = std::pair<const char*, void (*)(benchmark::State&)>;
        for (const Side& side : {Side{"OpenSslMd5", hashWithOpenSsl}, Side{"Md5Buffer", hashWithMd5Buffer}}) {
            benchmark::RegisterBenchmark(roundName(side.first, round).c_str(), side.second)
                ->Iterations(kIterationsPerRound)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        }
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::vector<double> ratios;
    for (int round = 1; round <= kRounds; ++round) {
        const auto ours = reporter.times.find(roundName("Md5Buffer", round) + "/iterations:3/real_time");
        const auto theirs = reporter.times.find(roundName("OpenSslMd5", round) + "/iterations:3/real_time");
        if (ours != reporter.times.end() && theirs != reporter.times.end() && ours->second > 0)
            ratios.push_back(theirs->second / ours->second);
    }
    if (!ratios.empty()) {
        std::sort(ratios.begin(), ratios.end());
        double load[3] = {};
        getloadavg(load, 3);
        std::printf("Md5Buffer throughput / OpenSSL MD5 over %zu rounds: min %.3f, median %.3f, max %.3f "
                    "(target at least 0.7; load average %.2f %.2f %.2f)\n",
                    ratios.size(), ratios.front(), ratios[ratios.size() / 2], ratios.back(), load[0], load[1],
                    load[2]);
    }
    benchmark::Shutdown();
    return 0;
}
