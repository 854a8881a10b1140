#pragma once

#include "engine/audio/AudioDecoder.h"

#include <AL/al.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace engine::experimental {

// One sound file decoded once on a decoding thread: into one OpenAL buffer
// when the decoder knows the file's length, otherwise into five queue
// buffers of 0.1 s that start a stream. Players share it; only the main
// thread creates and deletes it.
class AudioCache {
public:
    static constexpr int QUEUEBUFFER_NUM = 5;
    static constexpr float QUEUEBUFFER_TIME_STEP = 0.1f;

    using FileFormat = AudioDecoder::Format;

    AudioCache();
    // Waits for a decode in progress; deletes the buffer and frees the data.
    ~AudioCache();

    AudioCache(const AudioCache&) = delete;
    AudioCache& operator=(const AudioCache&) = delete;

    // The decoding job; runs on a decoding thread.
    void readDataTask();
    // Runs the callable at once (on this thread) when the load has ended,
    // otherwise keeps it; a finishing load posts the kept ones to the main
    // thread in order.
    void addPlayCallback(const std::function<void()>& callback);

    bool isReady() const { return _ready.load(std::memory_order_acquire); }
    // The load ended without anything to play.
    bool isLoadFailed() const;
    bool isStreaming() const { return _queBufferFrames > 0; }

    // Set by the back end before the decoding job is queued.
    std::string _fileFullPath;
    std::string _fopenPath;
    FileFormat _fileFormat = FileFormat::UNKNOWN;
    uint64_t _serial = 0;

    // Known once ready; read-only afterwards.
    size_t _pcmDataSize = 0;
    ALenum _alBufferFormat = 0;
    int _channels = 0;
    int _sampleRate = 0;
    int _bytesPerFrame = 0;
    ALuint _alBufferId = 0;
    char* _pcmData = nullptr;
    size_t _bytesOfRead = 0;

    char* _queBuffers[QUEUEBUFFER_NUM] = {};
    int _queBufferSize[QUEUEBUFFER_NUM] = {};
    int _queBufferFrames = 0; // frames per queue buffer; 0 in whole-file mode
    int _queBufferBytes = 0;
    // Frames already in the queue buffers: where a stream's refill begins.
    int64_t _queuedFrames = 0;

private:
    void finishLoad(bool ready);

    std::atomic<bool> _ready{false};
    std::atomic<bool> _loadFinished{false};
    bool _alBufferCreated = false;

    mutable std::mutex _callbackMutex;
    std::vector<std::function<void()>> _callbacks;
    std::mutex _readDataTaskMutex;
};

} // namespace engine::experimental
