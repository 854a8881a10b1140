#include "engine/network/DownloaderCURL.h"

#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"
#include "engine/base/StringUtils.h"
#include "engine/network/CurlGlobal.h"
#include "engine/platform/FileUtils.h"

#include <curl/curl.h>

#include <atomic>
#include <cstdio>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <string_view>
#include <thread>
#include <vector>

namespace engine::network {

namespace {

constexpr size_t kHeaderReserve = 384;
constexpr long kMaxRedirects = 2;
// A transfer slower than 1 byte/s for 5 s fails.
constexpr long kLowSpeedLimit = 1;
constexpr long kLowSpeedTime = 5;
// The longest the worker waits for socket activity when libcurl asks for nothing sooner.
constexpr int kWaitMs = 1000;
// The tick reports progress, at most once per task, and the tasks that
// finished since the tick before.
constexpr float kTickInterval = 0.1f;
constexpr size_t kStatusTextSize = 256;

std::mutex& tempNamesMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Temporary files of the live tasks, so that two tasks never write one file.
std::set<std::string>& tempNamesInUse()
{
    static std::set<std::string> names;
    return names;
}

std::atomic<uint32_t> nextSerialId{0};

std::string_view trim(std::string_view text)
{
    const size_t begin = text.find_first_not_of(" \t\r");
    if (begin == std::string_view::npos)
        return {};
    const size_t end = text.find_last_not_of(" \t\r");
    return text.substr(begin, end - begin + 1);
}

// Whether the last response in a header text (redirects add earlier ones)
// announces byte ranges: an "Accept-Ranges" field, in any case, whose value
// is not "none".
bool announcesRanges(const std::string& header)
{
    bool ranges = false;
    size_t pos = 0;
    while (pos < header.size()) {
        size_t end = header.find('\n', pos);
        if (end == std::string::npos)
            end = header.size();
        const std::string_view line(header.data() + pos, end - pos);
        pos = end + 1;
        if (line.substr(0, 5) == "HTTP/") {
            ranges = false;
            continue;
        }
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos || !StringUtils::equalsIgnoreCase(trim(line.substr(0, colon)), "accept-ranges"))
            continue;
        const std::string_view value = trim(line.substr(colon + 1));
        ranges = !value.empty() && !StringUtils::equalsIgnoreCase(value, "none");
    }
    return ranges;
}

} // namespace

// The state of one task. The worker writes the transfer fields under the
// mutex while the main thread reads progress; once the task is in the
// finished queue only the main thread touches it.
class DownloadTaskCURL : public IDownloadTask {
public:
    DownloadTaskCURL()
        : serialId(nextSerialId++)
    {
    }

    ~DownloadTaskCURL() override
    {
        if (fp)
            std::fclose(fp);
        releaseTempName();
    }

    // Main thread, at creation; false with the error set. A folder equal to
    // folderSeen is taken as there; one found or made becomes folderSeen.
    bool init(const std::string& storagePath, const std::string& suffix, std::string& folderSeen)
    {
        fileName = storagePath;
        tempFileName = storagePath + suffix;
        {
            std::lock_guard<std::mutex> lock(tempNamesMutex());
            if (!tempNamesInUse().insert(tempFileName).second) {
                setError(DownloadTask::ERROR_FILE_OP_FAILED, 0,
                         "More than one download file task write to same file:" + tempFileName);
                return false;
            }
            ownsTempName = true;
        }
        const size_t slash = tempFileName.find_last_of("/\\");
        if (slash == std::string::npos) {
            setError(DownloadTask::ERROR_INVALID_PARAMS, 0, "Can't find dirname in storagePath.");
            return false;
        }
        const std::string_view folder(tempFileName.data(), slash + 1);
        if (folder == folderSeen)
            return true;
        FileUtils* files = FileUtils::getInstance();
        const std::string path(folder);
        if (!files->isDirectoryExist(path) && !files->createDirectory(path)) {
            setError(DownloadTask::ERROR_FILE_OP_FAILED, 0, "Can't create dir:" + path);
            return false;
        }
        folderSeen = path;
        return true;
    }

    void setError(int code, int internal, const std::string& text)
    {
        std::lock_guard<std::mutex> lock(mutex);
        errCode = code;
        errCodeInternal = internal;
        errDescription = text;
    }

    void resetTransferState()
    {
        std::lock_guard<std::mutex> lock(mutex);
        acceptRanges = false;
        headerAchieved = false;
        totalBytesExpected = 0;
        bytesReceived = 0;
        totalBytesReceived = 0;
        errCode = DownloadTask::ERROR_NO_ERROR;
        errCodeInternal = 0;
        errDescription.clear();
        header.clear();
        header.reserve(kHeaderReserve);
        resumedFrom = 0;
    }

    void releaseTempName()
    {
        if (!ownsTempName)
            return;
        std::lock_guard<std::mutex> lock(tempNamesMutex());
        tempNamesInUse().erase(tempFileName);
        ownsTempName = false;
    }

    const uint32_t serialId;
    std::mutex mutex;
    bool acceptRanges = false;
    bool headerAchieved = false;
    int64_t totalBytesExpected = 0;
    std::string header;
    int64_t bytesReceived = 0;
    int64_t totalBytesReceived = 0;
    int errCode = DownloadTask::ERROR_NO_ERROR;
    int errCodeInternal = 0;
    std::string errDescription;
    std::string fileName;
    std::string tempFileName;
    std::vector<unsigned char> buf;
    FILE* fp = nullptr;
    // Worker only: where the content request continued the file.
    int64_t resumedFrom = 0;
    bool ownsTempName = false;
};

namespace {

struct TaskWrapper {
    DownloadTaskCURL* coTask = nullptr;
    std::shared_ptr<const DownloadTask> task;
};

size_t writeHeader(char* data, size_t size, size_t count, void* user)
{
    auto* task = static_cast<DownloadTaskCURL*>(user);
    task->header.append(data, size * count);
    return size * count;
}

// A short write makes libcurl fail the transfer.
size_t writeContent(char* data, size_t size, size_t count, void* user)
{
    auto* task = static_cast<DownloadTaskCURL*>(user);
    const size_t bytes = size * count;
    size_t written = bytes;
    if (task->fp)
        written = std::fwrite(data, 1, bytes, task->fp);
    else
        task->buf.insert(task->buf.end(), data, data + bytes);
    std::lock_guard<std::mutex> lock(task->mutex);
    task->bytesReceived += static_cast<int64_t>(written);
    task->totalBytesReceived += static_cast<int64_t>(written);
    return written;
}

} // namespace

// The state shared by the downloader and its worker thread.
class DownloaderCURL::Impl : public std::enable_shared_from_this<DownloaderCURL::Impl> {
public:
    explicit Impl(const DownloaderHints& hints)
        : hints(hints)
    {
    }

    // Main thread. A task that failed its set-up goes straight to the
    // finished queue; any other starts the worker when none runs.
    void add(TaskWrapper wrapper, bool failed)
    {
        if (failed) {
            pushFinished(std::move(wrapper));
            return;
        }
        std::lock_guard<std::mutex> lock(_threadMutex);
        _requestQueue.push_back(std::move(wrapper));
        if (_stopping)
            return;
        if (_running) {
            // Let a worker waiting on its sockets take the task now.
            if (_multi)
                curl_multi_wakeup(_multi);
            return;
        }
        if (_thread.joinable())
            _thread.join();
        _running = true;
        _thread = std::thread([self = shared_from_this()] { self->run(); });
    }

    // Main thread: the worker ends after its current pass.
    void stop()
    {
        {
            std::lock_guard<std::mutex> lock(_threadMutex);
            _stopping = true;
            if (_multi)
                curl_multi_wakeup(_multi);
        }
        if (_thread.joinable())
            _thread.join();
    }

    bool isRunning()
    {
        std::lock_guard<std::mutex> lock(_threadMutex);
        return _running;
    }

    // No worker and nothing left to report. The worker queues its last
    // results before it stops running, so they are seen here.
    bool isIdle()
    {
        if (isRunning())
            return false;
        std::lock_guard<std::mutex> lock(_finishedMutex);
        return _finishedQueue.empty();
    }

    std::vector<TaskWrapper> processing()
    {
        std::vector<TaskWrapper> copy;
        std::lock_guard<std::mutex> lock(_processMutex);
        copy.reserve(_processSet.size());
        for (const auto& entry : _processSet)
            copy.push_back(entry.second);
        return copy;
    }

    std::deque<TaskWrapper> takeFinished()
    {
        std::deque<TaskWrapper> finished;
        std::lock_guard<std::mutex> lock(_finishedMutex);
        finished.swap(_finishedQueue);
        return finished;
    }

    const DownloaderHints hints;

private:
    using Transfers = std::map<CURL*, TaskWrapper>;

    void run();
    // Sets the handle up for the task's header request and adds it.
    void startTransfer(CURLM* multi, Transfers& transfers, TaskWrapper wrapper);
    void finishTransfer(CURLM* multi, Transfers& transfers, CURL* easy, CURLcode result);
    // Opens the temporary file (continuing it or from its start) and adds a
    // handle for the content in place of easy, whose own transfer is over;
    // false with the error set.
    bool startContent(CURLM* multi, CURL*& easy, const TaskWrapper& wrapper, bool fromStart);
    bool evaluateHeader(CURL* easy, const TaskWrapper& wrapper);
    void setUpHandle(CURL* easy, const TaskWrapper& wrapper, bool headerRequest);
    // A failure of the multi interface itself: every transfer in flight
    // reports it, and the worker goes on with a fresh multi handle.
    CURLM* failTransfers(CURLM* multi, Transfers& transfers, CURLMcode code);
    void publishMulti(CURLM* multi);
    void pushFinished(TaskWrapper wrapper);
    void removeProcessing(const TaskWrapper& wrapper);

    // Guards the request queue, the worker's running and stopping flags and
    // the multi handle the main thread wakes: the worker decides to end and
    // the main thread decides to start one under the same lock, so no
    // request is left without a worker.
    std::mutex _threadMutex;
    std::thread _thread;
    bool _running = false;
    bool _stopping = false;
    CURLM* _multi = nullptr;
    std::deque<TaskWrapper> _requestQueue;

    std::mutex _processMutex;
    std::map<uint32_t, TaskWrapper> _processSet;

    std::mutex _finishedMutex;
    std::deque<TaskWrapper> _finishedQueue;
};

void DownloaderCURL::Impl::run()
{
    CURLM* multi = curl_multi_init();
    publishMulti(multi);
    Transfers transfers;
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(_threadMutex);
            if (_stopping)
                break;
        }
        if (!transfers.empty()) {
            CURLMcode code = multi ? curl_multi_poll(multi, nullptr, 0, kWaitMs, nullptr) : CURLM_OUT_OF_MEMORY;
            int stillRunning = 0;
            if (code == CURLM_OK)
                code = curl_multi_perform(multi, &stillRunning);
            if (code != CURLM_OK) {
                multi = failTransfers(multi, transfers, code);
            } else {
                int left = 0;
                while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
                    if (message->msg == CURLMSG_DONE)
                        finishTransfer(multi, transfers, message->easy_handle, message->data.result);
                }
            }
        }
        while (multi && (hints.countOfMaxProcessingTasks == 0 || transfers.size() < hints.countOfMaxProcessingTasks)) {
            TaskWrapper wrapper;
            {
                std::lock_guard<std::mutex> lock(_threadMutex);
                if (_requestQueue.empty())
                    break;
                wrapper = std::move(_requestQueue.front());
                _requestQueue.pop_front();
            }
            startTransfer(multi, transfers, std::move(wrapper));
        }
        std::lock_guard<std::mutex> lock(_threadMutex);
        if (!multi) {
            // Without a multi handle nothing can be served: report the waiting tasks.
            while (!_requestQueue.empty()) {
                TaskWrapper wrapper = std::move(_requestQueue.front());
                _requestQueue.pop_front();
                wrapper.coTask->setError(DownloadTask::ERROR_IMPL_INTERNAL, CURLM_OUT_OF_MEMORY,
                                         curl_multi_strerror(CURLM_OUT_OF_MEMORY));
                pushFinished(std::move(wrapper));
            }
        }
        if (transfers.empty() && _requestQueue.empty()) {
            _running = false;
            _multi = nullptr;
            break;
        }
    }
    // Stopped by the downloader's end: the transfers go without a report.
    publishMulti(nullptr);
    for (auto& [easy, wrapper] : transfers) {
        curl_multi_remove_handle(multi, easy);
        curl_easy_cleanup(easy);
    }
    if (multi)
        curl_multi_cleanup(multi);
}

void DownloaderCURL::Impl::publishMulti(CURLM* multi)
{
    std::lock_guard<std::mutex> lock(_threadMutex);
    _multi = multi;
}

void DownloaderCURL::Impl::startTransfer(CURLM* multi, Transfers& transfers, TaskWrapper wrapper)
{
    wrapper.coTask->resetTransferState();
    CURL* easy = curl_easy_init();
    if (!easy) {
        wrapper.coTask->setError(DownloadTask::ERROR_IMPL_INTERNAL, 0, "Alloc curl handle failed.");
        pushFinished(std::move(wrapper));
        return;
    }
    setUpHandle(easy, wrapper, true);
    const CURLMcode code = curl_multi_add_handle(multi, easy);
    if (code != CURLM_OK) {
        wrapper.coTask->setError(DownloadTask::ERROR_IMPL_INTERNAL, code, curl_multi_strerror(code));
        curl_easy_cleanup(easy);
        pushFinished(std::move(wrapper));
        return;
    }
    {
        std::lock_guard<std::mutex> lock(_processMutex);
        _processSet[wrapper.coTask->serialId] = wrapper;
    }
    transfers.emplace(easy, std::move(wrapper));
}

void DownloaderCURL::Impl::finishTransfer(CURLM* multi, Transfers& transfers, CURL* easy, CURLcode result)
{
    const auto it = transfers.find(easy);
    if (it == transfers.end())
        return;
    const TaskWrapper wrapper = it->second;
    DownloadTaskCURL& task = *wrapper.coTask;
    curl_multi_remove_handle(multi, easy);

    bool again = false;
    if (result != CURLE_OK) {
        if (result == CURLE_RANGE_ERROR && task.resumedFrom > 0) {
            // The server answered the range with the whole file: take it from
            // the start rather than append it to the part already here.
            again = startContent(multi, easy, wrapper, true);
        } else {
            task.setError(DownloadTask::ERROR_IMPL_INTERNAL, result, curl_easy_strerror(result));
        }
    } else if (!task.headerAchieved && evaluateHeader(easy, wrapper)) {
        // A temporary file of the announced length is complete already.
        const bool complete = task.totalBytesReceived != 0 && task.totalBytesReceived == task.totalBytesExpected;
        if (!complete)
            again = startContent(multi, easy, wrapper, false);
    }
    transfers.erase(it);
    if (again) {
        transfers.emplace(easy, wrapper);
    } else {
        curl_easy_cleanup(easy);
        removeProcessing(wrapper);
        pushFinished(wrapper);
    }
}

bool DownloaderCURL::Impl::evaluateHeader(CURL* easy, const TaskWrapper& wrapper)
{
    DownloadTaskCURL& task = *wrapper.coTask;
    long status = 0;
    CURLcode code = curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    if (code != CURLE_OK) {
        task.setError(DownloadTask::ERROR_IMPL_INTERNAL, code, curl_easy_strerror(code));
        return false;
    }
    if (status != 200) {
        // The content is requested all the same; the text stays unless the
        // content transfer fails with an error of its own.
        char text[kStatusTextSize];
        std::snprintf(text, sizeof text,
                      "When crequest url(%s) header info, return unexcept http response code(%ld)",
                      wrapper.task->requestURL.c_str(), status);
        task.setError(DownloadTask::ERROR_IMPL_INTERNAL, 0, text);
    }
    curl_off_t length = -1;
    code = curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    if (code != CURLE_OK) {
        task.setError(DownloadTask::ERROR_IMPL_INTERNAL, code, curl_easy_strerror(code));
        return false;
    }
    const bool ranges = announcesRanges(task.header);
    const long size = ranges && !task.tempFileName.empty() ? FileUtils::getInstance()->getFileSize(task.tempFileName) : 0;
    std::lock_guard<std::mutex> lock(task.mutex);
    task.totalBytesExpected = length;
    task.acceptRanges = ranges;
    task.totalBytesReceived = ranges && size > 0 ? size : 0;
    task.headerAchieved = true;
    return true;
}

bool DownloaderCURL::Impl::startContent(CURLM* multi, CURL*& easy, const TaskWrapper& wrapper, bool fromStart)
{
    DownloadTaskCURL& task = *wrapper.coTask;
    if (task.fp) {
        std::fclose(task.fp);
        task.fp = nullptr;
    }
    // Continue only a part that is shorter than the whole: a longer one is
    // left from another file.
    const bool resume = !fromStart && task.acceptRanges && task.totalBytesReceived > 0
                        && (task.totalBytesExpected < 0 || task.totalBytesReceived < task.totalBytesExpected);
    if (!resume) {
        std::lock_guard<std::mutex> lock(task.mutex);
        task.totalBytesReceived = 0;
    }
    task.resumedFrom = resume ? task.totalBytesReceived : 0;
    if (!task.tempFileName.empty()) {
        task.fp = std::fopen(FileUtils::getInstance()->getSuitableFOpen(task.tempFileName).c_str(), resume ? "ab" : "wb");
        if (!task.fp) {
            task.setError(DownloadTask::ERROR_FILE_OP_FAILED, 0, "Can't open file:" + task.tempFileName);
            return false;
        }
    } else {
        task.buf.clear();
    }
    // A fresh handle: a reset one keeps a pointer to the last header of the
    // reply before (libcurl 7.88), which a folded first header line of the
    // next reply then writes through after it was freed.
    curl_easy_cleanup(easy);
    easy = curl_easy_init();
    if (!easy) {
        task.setError(DownloadTask::ERROR_IMPL_INTERNAL, 0, "Alloc curl handle failed.");
        return false;
    }
    setUpHandle(easy, wrapper, false);
    const CURLMcode code = curl_multi_add_handle(multi, easy);
    if (code != CURLM_OK) {
        task.setError(DownloadTask::ERROR_IMPL_INTERNAL, code, curl_multi_strerror(code));
        return false;
    }
    return true;
}

void DownloaderCURL::Impl::setUpHandle(CURL* easy, const TaskWrapper& wrapper, bool headerRequest)
{
    DownloadTaskCURL* task = wrapper.coTask;
    curl_easy_setopt(easy, CURLOPT_URL, wrapper.task->requestURL.c_str());
    if (headerRequest) {
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, writeHeader);
        curl_easy_setopt(easy, CURLOPT_HEADER, 1L);
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else {
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, writeContent);
        if (task->resumedFrom > 0)
            curl_easy_setopt(easy, CURLOPT_RESUME_FROM_LARGE, static_cast<curl_off_t>(task->resumedFrom));
    }
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, task);
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 1L);
    curl_easy_setopt(easy, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    if (hints.timeoutInSeconds != 0)
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, static_cast<long>(hints.timeoutInSeconds));
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, kLowSpeedLimit);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, kLowSpeedTime);
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
    const char* protocols = hints.httpsOnly ? kSecureWebProtocols : kWebProtocols;
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, protocols);
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, protocols);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!hints.caFile.empty())
        curl_easy_setopt(easy, CURLOPT_CAINFO, hints.caFile.c_str());
}

CURLM* DownloaderCURL::Impl::failTransfers(CURLM* multi, Transfers& transfers, CURLMcode code)
{
    for (auto& [easy, wrapper] : transfers) {
        if (multi)
            curl_multi_remove_handle(multi, easy);
        curl_easy_cleanup(easy);
        wrapper.coTask->setError(DownloadTask::ERROR_IMPL_INTERNAL, code, curl_multi_strerror(code));
        removeProcessing(wrapper);
        pushFinished(wrapper);
    }
    transfers.clear();
    publishMulti(nullptr);
    if (multi)
        curl_multi_cleanup(multi);
    CURLM* fresh = curl_multi_init();
    publishMulti(fresh);
    return fresh;
}

void DownloaderCURL::Impl::pushFinished(TaskWrapper wrapper)
{
    std::lock_guard<std::mutex> lock(_finishedMutex);
    _finishedQueue.push_back(std::move(wrapper));
}

void DownloaderCURL::Impl::removeProcessing(const TaskWrapper& wrapper)
{
    std::lock_guard<std::mutex> lock(_processMutex);
    _processSet.erase(wrapper.coTask->serialId);
}

DownloaderCURL::DownloaderCURL(const DownloaderHints& hints)
    : _impl(std::make_shared<Impl>(hints))
    , _alive(std::make_shared<bool>(true))
{
    initCurlOnce();
    _schedulerKey = StringUtils::format("DownloaderCURL(%p)", static_cast<void*>(this));
    _scheduler = Director::getInstance()->getScheduler();
    _scheduler->retain();
    _scheduler->schedule([this](float dt) { tick(dt); }, this, kTickInterval, true, _schedulerKey);
}

DownloaderCURL::~DownloaderCURL()
{
    *_alive = false;
    _scheduler->unschedule(_schedulerKey, this);
    _scheduler->release();
    _impl->stop();
}

void DownloaderCURL::createCoTask(const std::shared_ptr<DownloadTask>& task)
{
    auto* coTask = new DownloadTaskCURL;
    task->coTask.reset(coTask);
    bool ready = false;
    if (_impl->hints.httpsOnly && !StringUtils::equalsIgnoreCase(std::string_view(task->requestURL).substr(0, 8), "https://"))
        coTask->setError(DownloadTask::ERROR_INVALID_PARAMS, 0, "Refused a download that is not over https.");
    else
        ready = coTask->init(task->storagePath, _impl->hints.tempFileNameSuffix, _folderSeenThisTick);
    _impl->add(TaskWrapper{coTask, task}, !ready);
    _scheduler->resumeTarget(this);
}

void DownloaderCURL::tick(float)
{
    // Callbacks may destroy this downloader: keep what the loop needs.
    const std::shared_ptr<bool> alive = _alive;
    const std::shared_ptr<Impl> impl = _impl;
    const bool idleAtStart = impl->isIdle();
    // Folders may have gone since the last tick: look them up again.
    _folderSeenThisTick.clear();

    const auto reportProgress = [this](const TaskWrapper& wrapper) {
        DownloadTaskCURL& task = *wrapper.coTask;
        int64_t bytes = 0;
        int64_t total = 0;
        int64_t expected = 0;
        {
            std::lock_guard<std::mutex> lock(task.mutex);
            if (task.bytesReceived == 0)
                return;
            bytes = task.bytesReceived;
            total = task.totalBytesReceived;
            expected = task.totalBytesExpected;
            task.bytesReceived = 0;
        }
        if (onTaskProgress)
            onTaskProgress(*wrapper.task, bytes, total, expected);
    };

    // The finished tasks first: the worker takes a task out of the running
    // ones before it queues it as finished, so a task is in one list or the
    // other and gets one progress report per tick.
    std::deque<TaskWrapper> finished = impl->takeFinished();
    for (const TaskWrapper& wrapper : impl->processing()) {
        reportProgress(wrapper);
        if (!*alive)
            return;
    }

    while (!finished.empty()) {
        const TaskWrapper wrapper = std::move(finished.front());
        finished.pop_front();
        reportProgress(wrapper);
        if (!*alive)
            return;
        DownloadTaskCURL& task = *wrapper.coTask;
        if (task.fp) {
            std::fclose(task.fp);
            task.fp = nullptr;
        }
        if (task.errCode == DownloadTask::ERROR_NO_ERROR && !task.fileName.empty()) {
            FileUtils* files = FileUtils::getInstance();
            if (files->isFileExist(task.fileName) && !files->removeFile(task.fileName)) {
                task.setError(DownloadTask::ERROR_FILE_OP_FAILED, 0, "Can't remove old file: " + task.fileName);
            } else if (files->renameFile(task.tempFileName, task.fileName)) {
                task.releaseTempName();
            } else {
                task.setError(DownloadTask::ERROR_FILE_OP_FAILED, 0,
                              "Can't renamefile from: " + task.tempFileName + " to: " + task.fileName);
            }
        }
        if (onTaskFinish)
            onTaskFinish(*wrapper.task, task.errCode, task.errCodeInternal, task.errDescription, task.buf);
        if (!*alive)
            return;
    }

    // Tasks created by the callbacks above have started a worker again.
    if (idleAtStart && impl->isIdle())
        _scheduler->pauseTarget(this);
}

} // namespace engine::network
