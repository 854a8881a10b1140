#pragma once

#include "engine/network/IDownloaderImpl.h"

#include <memory>
#include <string>

namespace engine {
class Scheduler;
}

namespace engine::network {

// The libcurl back end: one worker thread drives every transfer through the
// multi interface (a header request first, for the size and byte ranges,
// then the content); a scheduler tick on the main thread every 0.1 s
// reports the progress of each transfer and installs and reports the files
// that finished since the tick before.
class DownloaderCURL : public IDownloaderImpl {
public:
    explicit DownloaderCURL(const DownloaderHints& hints);
    // Stops the tick, then stops and joins the worker.
    ~DownloaderCURL() override;

    void createCoTask(const std::shared_ptr<DownloadTask>& task) override;

    class Impl;

private:
    void tick(float dt);

    std::shared_ptr<Impl> _impl;
    std::string _schedulerKey;
    Scheduler* _scheduler = nullptr;
    // The folder the last task created since the previous tick found or
    // made: a batch of tasks into one folder looks it up once.
    std::string _folderSeenThisTick;
    // Cleared by the destructor, so that a tick whose callback destroyed the
    // downloader stops at once.
    std::shared_ptr<bool> _alive;
};

} // namespace engine::network
