// Fetches one 256 MiB file from a loopback server through Downloader and
// through libcurl's easy interface on its own, in turns, and prints the
// downloader's throughput as a share of the library's (the target is at
// least 0.9x). Both write the body to a file with stdio; the downloader adds
// its header request, its temporary file and the main thread's tick.

#include "bench/LoopbackBench.h"
#include "bench/PairReporter.h"
#include "bench/PairedRuns.h"
#include "engine/network/Downloader.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace {

constexpr size_t kFileSize = size_t(256) << 20;

LoopbackBench* bench = nullptr;

std::string fileBytes()
{
    std::string bytes(kFileSize, '\0');
    unsigned seed = 1;
    for (size_t i = 0; i < kFileSize; i += 4) {
        seed = seed * 1103515245u + 12345u;
        bytes[i] = static_cast<char>(seed >> 24);
    }
    return bytes;
}

void removeTarget(const std::string& path)
{
    std::error_code ec;
    std::filesystem::remove(path, ec);
}

// A fresh Downloader fetching the file; its making and going are not timed.
SideTime downloadWithDownloader(std::string& error)
{
    const std::string target = bench->folder() + "downloader.bin";
    removeTarget(target);
    auto downloader = std::make_unique<engine::network::Downloader>();
    bool finished = false;
    std::string failure;
    downloader->onFileTaskSuccess = [&](const engine::network::DownloadTask&) { finished = true; };
    downloader->onTaskError = [&](const engine::network::DownloadTask&, int, int, const std::string& text) {
        failure = text.empty() ? "failed" : text;
    };
    const SideTime time = timeCall([&] {
        downloader->createDownloadFileTask(bench->server().plainUrl("/big.bin"), target, "big");
        pumpMainThreadUntil([&] { return finished || !failure.empty(); });
    });
    if (!failure.empty())
        error = failure;
    return time;
}

SideTime downloadWithEasyInterface(std::string& error)
{
    const std::string target = bench->folder() + "easy.bin";
    removeTarget(target);
    CURLcode code = CURLE_OK;
    const SideTime time = timeCall([&] {
        FILE* file = std::fopen(target.c_str(), "wb");
        CURL* easy = curl_easy_init();
        curl_easy_setopt(easy, CURLOPT_URL, bench->server().plainUrl("/big.bin").c_str());
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, file);
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        code = curl_easy_perform(easy);
        curl_easy_cleanup(easy);
        std::fclose(file);
    });
    if (code != CURLE_OK)
        error = curl_easy_strerror(code);
    return time;
}

void BM_Download(benchmark::State& state)
{
    static bool warmedUp = false;
    runRoundPairs(state, warmedUp, downloadWithDownloader, downloadWithEasyInterface);
}

// A round takes seconds and writes half a GiB: one per repetition.
BENCHMARK(BM_Download)->Apply(pairRoundArgs);

} // namespace

int main(int argc, char** argv)
{
    LoopbackBench loopback;
    if (!loopback.ok()) {
        std::fprintf(stderr, "no loopback server or scratch folder\n");
        return 1;
    }
    bench = &loopback;
    loopback.server().setFile("/big.bin", fileBytes());

    return runPairedBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        reporter.printRatio("256 MiB", "BM_Download", "Downloader throughput / easy interface throughput", "Downloader",
                            "easy interface", PairReporter::Compare::Rate);
    });
}
