// Brings a storage folder from an empty manifest to one of 2,000 files of
// 8 KiB through AssetsManagerEx, and fetches the same files with libcurl's
// multi interface six at a time, in turns; prints the manager's time as
// a multiple of the library's (the target is at most 2.5x: the manager also
// fetches the manifest, asks for every file's header first, checks every
// file's digest and records its state).

#include "bench/LoopbackBench.h"
#include "bench/PairReporter.h"
#include "bench/PairedRuns.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/PoolManager.h"
#include "engine/extensions/AssetsManagerEx.h"
#include "engine/extensions/EventListenerAssetsManagerEx.h"
#include "tests/support/StandInDigest.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

// Every published file is exactly kFileSize bytes, so one round moves 2,000 × 8,192 bytes, about
// 16 MiB, on each side.
constexpr int kFiles = 2000;
constexpr size_t kFileSize = 8 * 1024;
// The most easy handles the multi side keeps in flight at once; a finished transfer is replaced by
// the next file until all have started.
constexpr int kParallel = 6;

using engine::extension::AssetsManagerEx;
using engine::extension::EventAssetsManagerEx;
using engine::extension::EventListenerAssetsManagerEx;

// Set by main before publish and before any benchmark runs; every function here dereferences it
// without a check.
LoopbackBench* bench = nullptr;

// The same name serves as the URL path under /pkg/, as the manifest key and as the local file
// name: for example, 12 gives "f12.bin".
std::string fileName(int i)
{
    std::string name = "f";
    name += std::to_string(i);
    name += ".bin";
    return name;
}

void publish()
{
    std::string manifest = "{\"version\": \"2\", \"packageUrl\": \"" + bench->server().url("/pkg/") + "\", \"assets\": {";
    for (int i = 0; i < kFiles; ++i) {
        // Each file starts with its decimal index and is padded with byte value i to full size:
        // for example, i = 3 gives "3" followed by 8,191 bytes of value 3.
        std::string bytes = std::to_string(i);
        bytes.resize(kFileSize, static_cast<char>(i));
        manifest += (i ? ", \"" : "\"") + fileName(i) + "\": {\"md5\": \"" + engine::testing::standInDigest(bytes) + "\"}";
        bench->server().setFile("/pkg/" + fileName(i), std::move(bytes));
    }
    bench->server().setFile("/pkg/project.manifest", manifest + "}}");
}

// A fresh manager over a fresh storage folder bringing it up to date; its
// making and going are not timed.
SideTime updateWithManager(std::string& error)
{
    engine::EventDispatcher* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    // The local manifest lists no assets, so every file of the remote manifest is missing. The
    // temporary ofstream is flushed and closed at the end of this statement, before create reads
    // the file.
    const std::string storage = bench->freshFolder("manager");
    std::ofstream(storage + "project.manifest")
        << "{\"version\": \"1\", \"remoteManifestUrl\": \"" << bench->server().url("/pkg/project.manifest")
        << "\", \"assets\": {}}";
    AssetsManagerEx* manager = AssetsManagerEx::create(storage + "project.manifest", storage);
    manager->retain();
    manager->setFileDigest(engine::testing::standInFileDigest);
    bool finished = false;
    std::string failure;
    auto* listener = EventListenerAssetsManagerEx::create(manager, [&](EventAssetsManagerEx* event) {
        switch (event->getEventCode()) {
        case EventAssetsManagerEx::EventCode::UPDATE_FINISHED:
            finished = true;
            break;
        case EventAssetsManagerEx::EventCode::ERROR_UPDATING:
        case EventAssetsManagerEx::EventCode::UPDATE_FAILED:
        case EventAssetsManagerEx::EventCode::ERROR_DOWNLOAD_MANIFEST:
        case EventAssetsManagerEx::EventCode::ERROR_PARSE_MANIFEST:
            failure = "update failed: " + event->getAssetId() + " " + event->getMessage();
            break;
        default:
            break;
        }
    });
    dispatcher->addEventListenerWithFixedPriority(listener, 1);

    // Only update and the wait are timed; making the folder, manager and listener and tearing them
    // down are not.
    const SideTime time = timeCall([&] {
        manager->update();
        // The wait stops at the first UPDATE_FINISHED or at any failure code recorded by the
        // listener.
        pumpMainThreadUntil([&] { return finished || !failure.empty(); });
    });

    // The caller's error is written only on failure.
    if (!failure.empty())
        error = failure;
    dispatcher->removeEventListener(listener);
    manager->release();
    // Drains the objects autoreleased during this round before the next round starts.
    engine::PoolManager::getInstance()->getCurrentPool()->clear();
    return time;
}

// The same files, kParallel at a time, into a fresh folder.
SideTime fetchWithMultiInterface(std::string& error)
{
    const std::string storage = bench->freshFolder("multi");
    bool failed = false;
    const SideTime time = timeCall([&] {
        // The multi handle is made and cleaned up inside the timed call, so its cost counts
        // against the library side.
        CURLM* multi = curl_multi_init();
        int next = 0;
        int active = 0;
        // The FILE* is both libcurl's write target and the handle's private pointer, so the
        // completion loop can find it and close it.
        const auto start = [&] {
            const int i = next++;
            FILE* file = std::fopen((storage + fileName(i)).c_str(), "wb");
            CURL* easy = curl_easy_init();
            curl_easy_setopt(easy, CURLOPT_URL, bench->server().url("/pkg/" + fileName(i)).c_str());
            curl_easy_setopt(easy, CURLOPT_WRITEDATA, file);
            curl_easy_setopt(easy, CURLOPT_PRIVATE, file);
            curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
            // Makes libcurl accept the loopback server's test certificate for HTTPS.
            curl_easy_setopt(easy, CURLOPT_CAINFO, engine::testing::HttpsTestServer::certificateFile().c_str());
            curl_multi_add_handle(multi, easy);
            ++active;
        };
        while (next < kFiles && active < kParallel)
            start();
        while (active > 0) {
            int running = 0;
            curl_multi_perform(multi, &running);
            int left = 0;
            // Drains every completed transfer reported since the last perform call.
            while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
                if (message->msg != CURLMSG_DONE)
                    continue;
                // Once set, failed stays true, so one failed transfer marks the whole round.
                failed = failed || message->data.result != CURLE_OK;
                FILE* file = nullptr;
                // The file is closed before its handle is cleaned up, because the pointer is
                // reachable only through the handle.
                curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &file);
                std::fclose(file);
                curl_multi_remove_handle(multi, message->easy_handle);
                curl_easy_cleanup(message->easy_handle);
                --active;
                // Refills the freed slot. For example, when the first of files 0 to 5 finishes,
                // next is 6, so file 6 starts.
                if (next < kFiles)
                    start();
            }
            // Blocks for up to 1,000 ms until there is socket activity, instead of spinning on
            // perform.
            if (active > 0)
                curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
        }
        curl_multi_cleanup(multi);
    });
    if (failed)
        error = "a transfer failed";
    return time;
}

void BM_Update(benchmark::State& state)
{
    // Static, so the flag outlives each call of BM_Update.
    static bool warmedUp = false;
    runRoundPairs(state, warmedUp, updateWithManager, fetchWithMultiInterface);
}

// A round takes seconds: one per repetition.
BENCHMARK(BM_Update)->Apply(pairRoundArgs);

} // namespace

int main(int argc, char** argv)
{
    LoopbackBench loopback;
    if (!loopback.ok()) {
        std::fprintf(stderr, "no loopback server or scratch folder\n");
        return 1;
    }
    // publish and every timed function reach the server through bench, so it must be set first.
    bench = &loopback;
    publish();

    return runPairedBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        reporter.printRatio("2,000 files of 8 KiB", "BM_Update", "AssetsManagerEx time / multi interface time",
                            "AssetsManagerEx", "multi interface");
    });
}
