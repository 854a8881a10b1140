#pragma once

#include "engine/network/DownloadTask.h"
#include "engine/network/IDownloaderImpl.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine::network {

// Downloads files over HTTP into given paths, several at a time on one
// worker thread, through a temporary file per target that a later run
// continues where the server accepts byte ranges. All callbacks run on the
// main thread, from the scheduler's tick.
class Downloader {
public:
    // Six transfers at a time, a 45 s connection time-out, ".tmp" files.
    Downloader();
    explicit Downloader(const DownloaderHints& hints);
    // Ends the worker; tasks still running are dropped without a report.
    ~Downloader();

    Downloader(const Downloader&) = delete;
    Downloader& operator=(const Downloader&) = delete;

    // Null, after onTaskError with ERROR_INVALID_PARAMS, when the URL or the
    // path is empty or holds a control character (a zero byte would cut
    // both short in the C calls). A downloader that takes https only
    // reports any other URL as ERROR_INVALID_PARAMS at its next tick, as
    // it reports any task that cannot start. The task may be dropped: the
    // downloader keeps it alive until it has reported its end.
    std::shared_ptr<const DownloadTask> createDownloadFileTask(const std::string& srcUrl,
                                                               const std::string& storagePath,
                                                               const std::string& identifier = {});

    std::function<void(const DownloadTask& task, std::vector<unsigned char>& data)> onDataTaskSuccess;
    std::function<void(const DownloadTask& task)> onFileTaskSuccess;
    std::function<void(const DownloadTask& task, int64_t bytesReceived, int64_t totalBytesReceived,
                       int64_t totalBytesExpected)>
        onTaskProgress;
    std::function<void(const DownloadTask& task, int errorCode, int errorCodeInternal, const std::string& errorStr)>
        onTaskError;

    // The certificates https peers are verified against, for the
    // downloaders made afterwards whose hints name none: a PEM file, or the
    // system's when empty. Until it is set, the file that SSL_CERT_FILE
    // names, if any.
    static void setSSLVerification(const std::string& caFile);
    static std::string getSSLVerification();

private:
    // Last, so that it goes before the callbacks it calls.
    std::unique_ptr<IDownloaderImpl> _impl;
};

} // namespace engine::network
