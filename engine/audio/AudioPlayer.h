#pragma once

#include "engine/audio/AudioCache.h"

#include <AL/al.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace engine::experimental {

// Plays one audio id: binds a cache to a source and starts it. A streamed
// cache gets five buffers of its own and a refill thread that decodes the
// rest of the file into them as they play out. Main thread, except the
// refill thread's body.
class AudioPlayer {
public:
    AudioPlayer() = default;
    // Ends and joins the refill thread; deletes the stream's buffers after
    // detaching them from the source.
    ~AudioPlayer();

    AudioPlayer(const AudioPlayer&) = delete;
    AudioPlayer& operator=(const AudioPlayer&) = delete;

    bool play2d(AudioCache* cache);
    // Asks the refill thread to end (streams only).
    void notifyExitThread();
    // The refill thread has ended (or never ran): the player may go.
    bool isReadyForRemoval() const { return _readyForRemove.load(std::memory_order_acquire); }
    bool isReady() const { return _ready.load(std::memory_order_acquire); }
    bool isStreaming() const { return _streamingSource; }

    AudioCache* _audioCache = nullptr;
    float _volume = 1.0f;
    bool _loop = false;
    ALuint _alSource = 0;

private:
    void rotateBufferThread(int64_t firstFrame);

    std::atomic<bool> _ready{false};
    bool _streamingSource = false;
    ALuint _bufferIds[AudioCache::QUEUEBUFFER_NUM] = {};
    bool _buffersGenerated = false;
    std::thread _rotateBufferThread;
    std::mutex _sleepMutex;
    std::condition_variable _sleepCondition;
    bool _exitThread = false; // guarded by _sleepMutex
    std::atomic<bool> _readyForRemove{false};
};

} // namespace engine::experimental
