#include "engine/network/Downloader.h"

#include "engine/network/DownloaderCURL.h"

namespace engine::network {

Downloader::Downloader()
    : _impl(std::make_unique<DownloaderCURL>(DownloaderHints{6, 45, ".tmp"}))
{
    _impl->onTaskProgress = [this](const DownloadTask& task, int64_t bytesReceived, int64_t totalBytesReceived,
                                   int64_t totalBytesExpected) {
        if (onTaskProgress)
            onTaskProgress(task, bytesReceived, totalBytesReceived, totalBytesExpected);
    };
    _impl->onTaskFinish = [this](const DownloadTask& task, int errorCode, int errorCodeInternal,
                                 const std::string& errorStr, std::vector<unsigned char>& data) {
        if (errorCode != DownloadTask::ERROR_NO_ERROR) {
            if (onTaskError)
                onTaskError(task, errorCode, errorCodeInternal, errorStr);
        } else if (!task.storagePath.empty()) {
            if (onFileTaskSuccess)
                onFileTaskSuccess(task);
        } else if (onDataTaskSuccess) {
            onDataTaskSuccess(task, data);
        }
    };
}

Downloader::~Downloader() = default;

std::shared_ptr<const DownloadTask> Downloader::createDownloadFileTask(const std::string& srcUrl,
                                                                      const std::string& storagePath,
                                                                      const std::string& identifier)
{
    auto task = std::make_shared<DownloadTask>();
    task->requestURL = srcUrl;
    task->storagePath = storagePath;
    task->identifier = identifier;
    if (srcUrl.empty() || storagePath.empty()) {
        if (onTaskError)
            onTaskError(*task, DownloadTask::ERROR_INVALID_PARAMS, 0, "URL or storage path is empty.");
        return nullptr;
    }
    _impl->createCoTask(task);
    return task;
}

} // namespace engine::network
