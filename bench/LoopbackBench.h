#pragma once

// What the download benchmarks share: a loopback HTTP server with TLS in
// front (the update takes https only), a scratch folder, and the main
// thread's scheduler driven as a game drives it.

#include "engine/base/Director.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/Scheduler.h"
#include "engine/network/Downloader.h"
#include "tests/support/HttpsTestServer.h"

#include <curl/curl.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

class LoopbackBench {
public:
    LoopbackBench()
    {
        curl_global_init(CURL_GLOBAL_ALL);
        engine::Director::getInstance()->getEventDispatcher()->setEnabled(true);
        engine::network::Downloader::setSSLVerification(engine::testing::HttpsTestServer::certificateFile());
        char pattern[] = "/tmp/korvant-bench-XXXXXX";
        if (mkdtemp(pattern))
            _folder = std::string(pattern) + "/";
    }

    ~LoopbackBench()
    {
        std::error_code ec;
        if (!_folder.empty())
            std::filesystem::remove_all(_folder, ec);
    }

    LoopbackBench(const LoopbackBench&) = delete;
    LoopbackBench& operator=(const LoopbackBench&) = delete;

    bool ok() const { return _server.ok() && !_folder.empty(); }
    engine::testing::HttpsTestServer& server() { return _server; }
    const std::string& folder() const { return _folder; }

    // An empty folder of that name below the scratch folder.
    std::string freshFolder(const std::string& name) const
    {
        const std::string path = _folder + name + "/";
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
        std::filesystem::create_directories(path, ec);
        return path;
    }

private:
    engine::testing::HttpsTestServer _server;
    std::string _folder;
};

// Ticks the scheduler with the real time that passed, about once a
// millisecond, until done() holds.
template <class Done>
void pumpMainThreadUntil(Done done)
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
