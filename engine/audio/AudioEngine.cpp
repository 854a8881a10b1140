/*
 * Public audio front end: static maps track each playing sound's volume, loop flag and pause
 * state, and which IDs belong to which file path. The back end is built lazily on first use,
 * together with a four-thread pool that runs decoding jobs. end() tears the pool down before the
 * back end, so no job outlives the caches it decodes into.
 */
#include "engine/audio/AudioEngine.h"

#include "engine/audio/AudioEngineImpl.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <new>
#include <queue>
#include <thread>
#include <vector>

namespace engine::experimental {

namespace {

constexpr int kDecodingThreads = 4;

} // namespace

// Four decoding threads sharing one queue; joined when the pool goes.
class AudioEngine::AudioEngineThreadPool {
public:
    AudioEngineThreadPool()
    {
        _workers.reserve(kDecodingThreads);
        for (int index = 0; index < kDecodingThreads; ++index)
            _workers.emplace_back([this] { threadFunc(); });
    }

    // Pending jobs are dropped; running ones finish first.
    ~AudioEngineThreadPool()
    {
        {
            std::lock_guard<std::mutex> lock(_queueMutex);
            // Set under the mutex so a worker cannot check the flag and then miss the wake-up.
            _stop = true;
        }
        _taskCondition.notify_all();
        for (std::thread& worker : _workers)
            worker.join();
    }

    AudioEngineThreadPool(const AudioEngineThreadPool&) = delete;
    AudioEngineThreadPool& operator=(const AudioEngineThreadPool&) = delete;

    void addTask(const std::function<void()>& task)
    {
        {
            std::lock_guard<std::mutex> lock(_queueMutex);
            _taskQueue.push(task);
        }
        _taskCondition.notify_one();
    }

private:
    void threadFunc()
    {
        for (;;) {
            std::function<void()> task;
            {
                std::unique_lock<std::mutex> lock(_queueMutex);
                _taskCondition.wait(lock, [this] { return _stop || !_taskQueue.empty(); });
                if (_stop)
                    return;
                // Taken and popped under the lock, so each job runs on exactly one worker; it runs
                // after the lock is released, so other workers can take jobs meanwhile.
                task = std::move(_taskQueue.front());
                _taskQueue.pop();
            }
            if (task)
                task();
        }
    }

    std::vector<std::thread> _workers;
    std::queue<std::function<void()>> _taskQueue;
    std::mutex _queueMutex;
    std::condition_variable _taskCondition;
    bool _stop = false;
};

std::unordered_map<int, AudioEngine::AudioInfo> AudioEngine::s_audioIDInfoMap;
std::unordered_map<std::string, std::list<int>> AudioEngine::s_audioPathIDMap;
std::unordered_map<std::string, AudioProfile> AudioEngine::s_audioPathProfileMap;

namespace {

// lazyInit runs on the start-up loader's worker as well as on the main
// thread: the mutex keeps them from building two back ends.
std::mutex s_initMutex;
// Atomic so that getImpl can read it without taking s_initMutex.
std::atomic<AudioEngineImpl*> s_audioEngineImpl{nullptr};
AudioEngine::AudioEngineThreadPool* s_threadPool = nullptr;

} // namespace

// Returns false when the back end cannot be built or initialised; a back end that fails init is
// released and never stored, so the next call tries again.
bool AudioEngine::lazyInit()
{
    std::lock_guard<std::mutex> lock(s_initMutex);
    if (!s_audioEngineImpl.load(std::memory_order_acquire)) {
        auto* impl = new (std::nothrow) AudioEngineImpl;
        if (!impl)
            return false;
        if (!impl->init()) {
            impl->release();
            return false;
        }
        s_audioEngineImpl.store(impl, std::memory_order_release);
    }
    if (!s_threadPool)
        s_threadPool = new (std::nothrow) AudioEngineThreadPool;
    return true;
}

void AudioEngine::end()
{
    AudioEngineThreadPool* pool = nullptr;
    AudioEngineImpl* impl = nullptr;
    {
        std::lock_guard<std::mutex> lock(s_initMutex);
        pool = s_threadPool;
        s_threadPool = nullptr;
        // Both pointers are cleared under the lock, so a concurrent addTask or lazyInit sees no
        // pool and queues nothing into the one being deleted.
        impl = s_audioEngineImpl.exchange(nullptr, std::memory_order_acq_rel);
    }
    // No decode runs once the pool is gone, so the caches can go after it.
    delete pool;
    if (impl)
        impl->release();
    s_audioIDInfoMap.clear();
    s_audioPathIDMap.clear();
}

AudioEngineImpl* AudioEngine::getImpl()
{
    return s_audioEngineImpl.load(std::memory_order_acquire);
}

int AudioEngine::play2d(const std::string& filePath, bool loop, float volume)
{
    if (!lazyInit())
        return INVALID_AUDIO_ID;
    if (!FileUtils::getInstance()->isFileExist(filePath))
        return INVALID_AUDIO_ID;
    // The limit counts the records in s_audioIDInfoMap, each of which stays until stop or end
    // removes it.
    if (s_audioIDInfoMap.size() >= static_cast<size_t>(MAX_INSTANCES)) {
        log("Fail to play %s cause by limited max instance of AudioEngine", filePath.c_str());
        return INVALID_AUDIO_ID;
    }
    volume = std::clamp(volume, 0.0f, 1.0f);

    const int audioID = getImpl()->play2d(filePath, loop, volume);
    if (audioID == INVALID_AUDIO_ID)
        return INVALID_AUDIO_ID;

    // The back end may have made the record already, when it started the sound.
    AudioInfo& info = s_audioIDInfoMap[audioID];
    info.volume = volume;
    info.loop = loop;
    s_audioPathIDMap[filePath].push_back(audioID);
    return audioID;
}

void AudioEngine::stop(int audioID)
{
    if (!s_audioIDInfoMap.count(audioID))
        return;
    if (AudioEngineImpl* impl = getImpl())
        impl->stop(audioID);
    // Removes the front-end records even when the back end is already gone.
    remove(audioID);
}

void AudioEngine::pause(int audioID)
{
    auto found = s_audioIDInfoMap.find(audioID);
    // Only a playing sound pauses and only a paused one resumes, so repeated calls do nothing.
    if (found == s_audioIDInfoMap.end() || found->second.state != AudioState::PLAYING)
        return;
    if (AudioEngineImpl* impl = getImpl())
        impl->pause(audioID);
    found->second.state = AudioState::PAUSED;
}

void AudioEngine::resume(int audioID)
{
    auto found = s_audioIDInfoMap.find(audioID);
    if (found == s_audioIDInfoMap.end() || found->second.state != AudioState::PAUSED)
        return;
    if (AudioEngineImpl* impl = getImpl())
        impl->resume(audioID);
    found->second.state = AudioState::PLAYING;
}

void AudioEngine::setVolume(int audioID, float volume)
{
    auto found = s_audioIDInfoMap.find(audioID);
    if (found == s_audioIDInfoMap.end())
        return;
    volume = std::clamp(volume, 0.0f, 1.0f);
    // Compared after clamping, so 1.5 on a sound already at 1.0 makes no back-end call.
    if (found->second.volume == volume)
        return;
    if (AudioEngineImpl* impl = getImpl())
        impl->setVolume(audioID, volume);
    found->second.volume = volume;
}

void AudioEngine::remove(int audioID)
{
    if (!s_audioIDInfoMap.erase(audioID))
        return;
    // Stops at the first path whose list holds the ID; the loop breaks right after erasing that
    // entry, so the erased iterator is never advanced.
    for (auto entry = s_audioPathIDMap.begin(); entry != s_audioPathIDMap.end(); ++entry) {
        auto& ids = entry->second;
        auto id = std::find(ids.begin(), ids.end(), audioID);
        if (id == ids.end())
            continue;
        ids.erase(id);
        if (ids.empty())
            s_audioPathIDMap.erase(entry);
        break;
    }
}

// Null for an unknown ID; the pointer stays valid until that record is erased by stop, remove or
// end.
AudioEngine::AudioInfo* AudioEngine::getAudioInfo(int audioID)
{
    auto found = s_audioIDInfoMap.find(audioID);
    return found == s_audioIDInfoMap.end() ? nullptr : &found->second;
}

void AudioEngine::addTask(const std::function<void()>& task)
{
    if (!lazyInit())
        return;
    // Takes the init mutex so that end() cannot delete the pool while the job is being queued.
    std::lock_guard<std::mutex> lock(s_initMutex);
    if (s_threadPool)
        s_threadPool->addTask(task);
}

} // namespace engine::experimental
