// Fetches one 256 MiB file from a loopback server through Downloader and
// through libcurl's easy interface on its own, interleaved, and prints the
// downloader's throughput as a share of the library's (the target is at
// least 0.9x). Both write the body to a file with stdio; the downloader adds
// its header request, its temporary file and the main thread's tick.

#include "bench/PairedRuns.h"
#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"
#include "engine/network/Downloader.h"
#include "tests/support/HttpTestServer.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

namespace {

constexpr size_t kFileSize = size_t(256) << 20;
constexpr int kRepetitions = 5;

engine::testing::HttpTestServer* server = nullptr;
std::string folder;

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

// The main thread as a game drives it: the scheduler ticks with the real
// time that passed, about once a millisecond.
template <class Done>
void pumpUntil(Done done)
{
    engine::Scheduler* scheduler = engine::Director::getInstance()->getScheduler();
    auto last = std::chrono::steady_clock::now();
    while (!done()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const auto now = std::chrono::steady_clock::now();
        scheduler->update(std::chrono::duration<float>(now - last).count());
        last = now;
    }
}

void runDownloader(benchmark::State& state)
{
    const std::string target = folder + "downloader.bin";
    for (auto _ : state) {
        state.PauseTiming();
        removeTarget(target);
        auto downloader = std::make_unique<engine::network::Downloader>();
        bool finished = false;
        std::string error;
        downloader->onFileTaskSuccess = [&](const engine::network::DownloadTask&) { finished = true; };
        downloader->onTaskError = [&](const engine::network::DownloadTask&, int, int, const std::string& text) {
            error = text.empty() ? "failed" : text;
        };
        state.ResumeTiming();
        downloader->createDownloadFileTask(server->url("/big.bin"), target, "big");
        pumpUntil([&] { return finished || !error.empty(); });
        state.PauseTiming();
        if (!error.empty())
            state.SkipWithError(error.c_str());
        downloader.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(kFileSize));
}

void runEasyInterface(benchmark::State& state)
{
    const std::string target = folder + "easy.bin";
    for (auto _ : state) {
        state.PauseTiming();
        removeTarget(target);
        state.ResumeTiming();
        FILE* file = std::fopen(target.c_str(), "wb");
        CURL* easy = curl_easy_init();
        curl_easy_setopt(easy, CURLOPT_URL, server->url("/big.bin").c_str());
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, file);
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        const CURLcode code = curl_easy_perform(easy);
        curl_easy_cleanup(easy);
        std::fclose(file);
        if (code != CURLE_OK)
            state.SkipWithError(curl_easy_strerror(code));
    }
    state.SetBytesProcessed(static_cast<int64_t>(kFileSize));
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    curl_global_init(CURL_GLOBAL_ALL);
    engine::Director::getInstance();
    engine::testing::HttpTestServer httpServer;
    if (!httpServer.ok()) {
        std::fprintf(stderr, "no loopback server\n");
        return 1;
    }
    server = &httpServer;
    httpServer.setFile("/big.bin", fileBytes());
    char pattern[] = "/tmp/korvant-bench-XXXXXX";
    if (!mkdtemp(pattern))
        return 1;
    folder = std::string(pattern) + "/";

    registerPairs("Downloader", "EasyInterface", kRepetitions, runDownloader, runEasyInterface);
    PairedReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printRatios(reporter, "256 MiB: Downloader throughput / easy interface throughput", "Downloader",
                "EasyInterface", kRepetitions, true);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    benchmark::Shutdown();
    return 0;
}
