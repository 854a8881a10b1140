#pragma once

#include "engine/network/DownloadTask.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine::network {

struct DownloaderHints {
    // Transfers at one time; 0 is no limit.
    uint32_t countOfMaxProcessingTasks = 6;
    // Connection time-out; 0 is none.
    uint32_t timeoutInSeconds = 45;
    // Appended to the target path for the file being written.
    std::string tempFileNameSuffix = ".tmp";
    // Only https addresses, also when redirected, each with its certificate
    // verified: what an update installs must come from its publisher.
    bool httpsOnly = false;
    // The certificates peers are verified against (PEM); the system's when
    // empty.
    std::string caFile;
};

// A transfer back end. Both callbacks run on the main thread.
class IDownloaderImpl {
public:
    virtual ~IDownloaderImpl() = default;

    // Bytes since the last report, all bytes of the file so far (a resumed
    // file counts its earlier part), the whole file's size (-1 unknown).
    std::function<void(const DownloadTask& task, int64_t bytesReceived, int64_t totalBytesReceived,
                       int64_t totalBytesExpected)>
        onTaskProgress;
    // Error code 0 on success; the data holds the body of a task without a
    // storage path.
    std::function<void(const DownloadTask& task, int errorCode, int errorCodeInternal, const std::string& errorStr,
                       std::vector<unsigned char>& data)>
        onTaskFinish;

    // Gives the task its back-end state and queues it. A task that cannot
    // start (bad path, file in use) is reported at the next tick.
    virtual void createCoTask(const std::shared_ptr<DownloadTask>& task) = 0;
};

} // namespace engine::network
