/*
 * Wraps the libcurl back end: it fills in missing hints, passes the back end's progress and finish
 * reports to the user's callbacks by outcome, and rejects unusable file tasks before they reach
 * it. The certificate file setting is process-wide, guarded by one mutex, and read when each
 * downloader is built.
 */
#include "engine/network/Downloader.h"

#include "engine/base/ControlCharacters.h"
#include "engine/network/DownloaderCURL.h"

#include <cstdlib>
#include <mutex>

namespace engine::network {

namespace {

std::mutex s_caFileMutex;
std::string s_caFile;
// The flag tells an explicitly set empty value, meaning the system's certificates, apart from no
// value at all, which falls back to SSL_CERT_FILE.
bool s_caFileSet = false;

DownloaderHints withCaFile(DownloaderHints hints)
{
    // A file named in the hints wins; otherwise the current setting is copied, so later changes do
    // not reach this downloader.
    if (hints.caFile.empty())
        hints.caFile = Downloader::getSSLVerification();
    return hints;
}

} // namespace

Downloader::Downloader()
    : Downloader(DownloaderHints{6, 45, ".tmp", false, {}})
{
}

Downloader::Downloader(const DownloaderHints& hints)
    : _impl(std::make_unique<DownloaderCURL>(withCaFile(hints)))
{
    // These lambdas capture this, which is why _impl is the last member and is destroyed first.
    _impl->onTaskProgress = [this](const DownloadTask& task, int64_t bytesReceived, int64_t totalBytesReceived,
                                   int64_t totalBytesExpected) {
        if (onTaskProgress)
            onTaskProgress(task, bytesReceived, totalBytesReceived, totalBytesExpected);
    };
    _impl->onTaskFinish = [this](const DownloadTask& task, int errorCode, int errorCodeInternal,
                                 const std::string& errorStr, std::vector<unsigned char>& data) {
        // An error takes precedence; on success, a task with a storage path goes to
        // onFileTaskSuccess, and any other task hands its data buffer to onDataTaskSuccess.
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

void Downloader::setSSLVerification(const std::string& caFile)
{
    std::lock_guard<std::mutex> lock(s_caFileMutex);
    s_caFile = caFile;
    s_caFileSet = true;
}

std::string Downloader::getSSLVerification()
{
    std::lock_guard<std::mutex> lock(s_caFileMutex);
    if (s_caFileSet)
        return s_caFile;
    // OpenSSL's own variable, as other programs of the platform take it.
    const char* named = std::getenv("SSL_CERT_FILE");
    return named ? named : "";
}

std::shared_ptr<const DownloadTask> Downloader::createDownloadFileTask(const std::string& srcUrl,
                                                                      const std::string& storagePath,
                                                                      const std::string& identifier)
{
    auto task = std::make_shared<DownloadTask>();
    task->requestURL = srcUrl;
    task->storagePath = storagePath;
    task->identifier = identifier;
    const char* refusal = nullptr;
    if (srcUrl.empty() || storagePath.empty())
        refusal = "URL or storage path is empty.";
    else if (hasControlCharacter(srcUrl) || hasControlCharacter(storagePath))
        refusal = "URL or storage path holds a control character.";
    // The rejected task still reaches onTaskError, so the callback can read its URL and
    // identifier.
    if (refusal) {
        if (onTaskError)
            onTaskError(*task, DownloadTask::ERROR_INVALID_PARAMS, 0, refusal);
        return nullptr;
    }
    _impl->createCoTask(task);
    return task;
}

} // namespace engine::network
