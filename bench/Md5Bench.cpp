// Hashes 64 MiB with the game's Md5Buffer and with OpenSSL's MD5, the two
// in turns round by round, and prints Md5Buffer's throughput as a share of
// OpenSSL's (min / median / max over the runs, with the load average). The
// self-update hashes the whole executable twice, so this is its cost.

#include "bench/PairReporter.h"
#include "bench/PairedRuns.h"
#include "game/base/Md5.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstdint>
#include <vector>

namespace {

constexpr size_t kBytes = 64u << 20;
constexpr int kRepetitions = 7;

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

// Md5Buffer in turns with OpenSSL over the same bytes.
void BM_Md5(benchmark::State& state)
{
    bool hashed = true;
    runPairs(
        state,
        [] {
            return timeCall([] {
                uint8_t digest[16];
                Md5Buffer(input().data(), input().size(), digest);
                benchmark::DoNotOptimize(digest);
            });
        },
        [&hashed] {
            return timeCall([&hashed] {
                unsigned char digest[EVP_MAX_MD_SIZE];
                unsigned int length = 0;
                hashed = EVP_Digest(input().data(), input().size(), digest, &length, EVP_md5(), nullptr) && hashed;
                benchmark::DoNotOptimize(digest);
            });
        });
    if (!hashed)
        state.SkipWithError("EVP_Digest failed");
}

BENCHMARK(BM_Md5)->Apply(pairArgs)->Repetitions(kRepetitions);

} // namespace

int main(int argc, char** argv)
{
    input();
    return runPairedBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        reporter.printRatio("64 MiB", "BM_Md5", "Md5Buffer throughput / OpenSSL MD5 (target at least 0.7)", "Md5Buffer",
                            "OpenSSL MD5", PairReporter::Compare::Rate);
    });
}
