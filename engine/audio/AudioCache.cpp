#include "engine/audio/AudioCache.h"

#include "engine/base/Director.h"
#include "engine/base/Log.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace engine::experimental {

namespace {

const char* const kReadDataTask = "engine::experimental::AudioCache::readDataTask";

// A whole file starts in a block of at most this size, which doubles as
// the data comes: a header cannot make a small file reserve gigabytes.
constexpr size_t kFirstPcmBlock = 1 << 20;

// Decodes up to the announced length into a malloc'ed buffer that grows
// with the data; the bytes decoded, 0 (and no buffer) when none were.
size_t decodeWholeFile(AudioDecoder& decoder, size_t announced, char** out)
{
    *out = nullptr;
    size_t capacity = std::min(announced, kFirstPcmBlock);
    char* data = static_cast<char*>(std::malloc(capacity));
    size_t filled = 0;
    while (data) {
        const long got = decoder.readFully(data + filled, capacity - filled);
        if (got > 0)
            filled += static_cast<size_t>(got);
        if (got <= 0 || filled < capacity || capacity == announced)
            break;
        const size_t grown = std::min(announced, capacity * 2);
        char* bigger = static_cast<char*>(std::realloc(data, grown));
        if (!bigger)
            break;
        data = bigger;
        capacity = grown;
    }
    if (filled == 0) {
        std::free(data);
        return 0;
    }
    *out = data;
    return filled;
}

} // namespace

AudioCache::AudioCache() = default;

AudioCache::~AudioCache()
{
    // A decode in progress, and the hand-over of its callbacks, end first.
    { std::lock_guard<std::mutex> lock(_readDataTaskMutex); }
    { std::lock_guard<std::mutex> lock(_callbackMutex); }
    if (_alBufferCreated)
        alDeleteBuffers(1, &_alBufferId);
    std::free(_pcmData);
    for (char*& buffer : _queBuffers) {
        std::free(buffer);
        buffer = nullptr;
    }
}

bool AudioCache::isLoadFailed() const
{
    return _loadFinished.load(std::memory_order_acquire) && !_ready.load(std::memory_order_acquire);
}

void AudioCache::readDataTask()
{
    bool ready = false;
    {
        std::lock_guard<std::mutex> lock(_readDataTaskMutex);
        AudioDecoder decoder;
        if (decoder.open(_fileFormat, _fopenPath, _fileFullPath)) {
            _channels = decoder.getChannels();
            _sampleRate = decoder.getSampleRate();
            _bytesPerFrame = decoder.getBytesPerFrame();
            _alBufferFormat = _channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;

            // A length the decoder cannot tell (negative) is streamed, never
            // taken as a size; so is one too large for a single buffer.
            const int64_t totalFrames = decoder.getTotalFrames();
            const bool wholeFile = totalFrames > 0 && totalFrames <= INT_MAX / _bytesPerFrame;
            if (wholeFile) {
                alGetError();
                alGenBuffers(1, &_alBufferId);
                const ALenum error = alGetError();
                if (error != AL_NO_ERROR) {
                    log("%s: attaching audio to buffer fail: %x\n", kReadDataTask, static_cast<unsigned>(error));
                } else {
                    _alBufferCreated = true;
                    // The stream may end before the announced length: what
                    // was decoded is what plays.
                    const size_t announced = static_cast<size_t>(totalFrames) * static_cast<size_t>(_bytesPerFrame);
                    _pcmDataSize = decodeWholeFile(decoder, announced, &_pcmData);
                    if (_pcmDataSize > 0) {
                        _bytesOfRead = _pcmDataSize;
                        alBufferData(_alBufferId, _alBufferFormat, _pcmData, static_cast<ALsizei>(_pcmDataSize),
                                     _sampleRate);
                        const ALenum dataError = alGetError();
                        if (dataError != AL_NO_ERROR)
                            log("%s: attaching audio to buffer fail: %x\n", kReadDataTask,
                                static_cast<unsigned>(dataError));
                        else
                            ready = true;
                    }
                }
            } else {
                _pcmDataSize = 0;
                // The decoder has bounded the rate and channels, so a queue
                // buffer holds a fraction of a megabyte.
                _queBufferFrames = static_cast<int>(static_cast<float>(_sampleRate) * QUEUEBUFFER_TIME_STEP);
                const int64_t queueBytes = static_cast<int64_t>(_queBufferFrames) * _bytesPerFrame;
                _queBufferBytes = queueBytes <= INT_MAX ? static_cast<int>(queueBytes) : 0;
                size_t queuedBytes = 0;
                for (int index = 0; index < QUEUEBUFFER_NUM && _queBufferBytes > 0; ++index) {
                    _queBuffers[index] = static_cast<char*>(std::malloc(static_cast<size_t>(_queBufferBytes)));
                    const long got = _queBuffers[index]
                        ? decoder.readFully(_queBuffers[index], static_cast<size_t>(_queBufferBytes))
                        : -1;
                    _queBufferSize[index] = got > 0 ? static_cast<int>(got) : 0;
                    queuedBytes += static_cast<size_t>(_queBufferSize[index]);
                }
                _queuedFrames = static_cast<int64_t>(queuedBytes / static_cast<size_t>(_bytesPerFrame));
                ready = queuedBytes > 0;
            }
        }
    }
    finishLoad(ready);
}

void AudioCache::finishLoad(bool ready)
{
    std::vector<std::function<void()>> pending;
    {
        std::lock_guard<std::mutex> lock(_callbackMutex);
        _ready.store(ready, std::memory_order_release);
        _loadFinished.store(true, std::memory_order_release);
        pending.swap(_callbacks);
    }
    // Players start on the main thread, in the order they were requested,
    // so that a start never races the main thread's stop and tick.
    for (const auto& callback : pending)
        Director::performInMainThread(callback);
}

void AudioCache::addPlayCallback(const std::function<void()>& callback)
{
    std::unique_lock<std::mutex> lock(_callbackMutex);
    if (!_loadFinished.load(std::memory_order_acquire)) {
        _callbacks.push_back(callback);
        return;
    }
    lock.unlock();
    callback();
}

} // namespace engine::experimental
