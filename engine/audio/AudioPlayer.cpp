/*
 * Binds one cache to one source. A whole-file cache is attached as a single buffer and played, and
 * the source does the looping. A streamed cache has its prefilled data copied into QUEUEBUFFER_NUM
 * buffers of the player's own. A refill thread then starts the source and swaps each played-out
 * buffer for newly decoded data. The main thread and the thread share _exitThread under
 * _sleepMutex, and the thread reports through the atomics _ready and _readyForRemove, which the
 * engine's tick reads.
 */
#include "engine/audio/AudioPlayer.h"

#include "engine/base/Log.h"

#include <chrono>
#include <cstdlib>

namespace engine::experimental {

namespace {

const char* const kPlay2d = "engine::experimental::AudioPlayer::play2d";
// Longest wait between refills; notifyExitThread wakes the thread sooner.
constexpr auto kRefillSleep = std::chrono::milliseconds(35);

} // namespace

AudioPlayer::~AudioPlayer()
{
    // Joinable only for a stream whose thread was started; it is told to end and joined before its
    // buffers are touched.
    if (_rotateBufferThread.joinable()) {
        notifyExitThread();
        _rotateBufferThread.join();
    }
    if (_audioCache) {
        // Buffers are detached before anyone deletes them.
        alSourceStop(_alSource);
        alSourcei(_alSource, AL_BUFFER, 0);
    }
    if (_buffersGenerated)
        alDeleteBuffers(AudioCache::QUEUEBUFFER_NUM, _bufferIds);
}

bool AudioPlayer::play2d(AudioCache* cache)
{
    // Returns false for a cache that is not ready; the engine then queues the id for removal.
    if (!cache || !cache->isReady())
        return false;
    _audioCache = cache;

    // Detaches any buffer a previous player left on this source.
    alSourcei(_alSource, AL_BUFFER, 0);
    alSourcef(_alSource, AL_PITCH, 1.0f);
    alSourcef(_alSource, AL_GAIN, _volume);

    if (!cache->isStreaming()) {
        alSourcei(_alSource, AL_LOOPING, _loop ? AL_TRUE : AL_FALSE);
        alSourcei(_alSource, AL_BUFFER, static_cast<ALint>(cache->_alBufferId));
        alSourcePlay(_alSource);
        const ALenum error = alGetError();
        if (error != AL_NO_ERROR) {
            log("%s:alSourcePlay error code:%x\n", kPlay2d, static_cast<unsigned>(error));
            return false;
        }
        // Release pairs with the acquire in isReady; a whole-file sound counts as started once
        // alSourcePlay succeeded.
        _ready.store(true, std::memory_order_release);
        return true;
    }

    _streamingSource = true;
    // A stream loops by refilling, not by the source.
    alSourcei(_alSource, AL_LOOPING, AL_FALSE);
    alGetError();
    alGenBuffers(AudioCache::QUEUEBUFFER_NUM, _bufferIds);
    const ALenum error = alGetError();
    if (error != AL_NO_ERROR) {
        log("%s:alGenBuffers error code:%x", kPlay2d, static_cast<unsigned>(error));
        return false;
    }
    _buffersGenerated = true;
    for (int index = 0; index < AudioCache::QUEUEBUFFER_NUM; ++index) {
        // alBufferData copies the cache's prefilled data, so the cache stays unchanged for other
        // players of the same file.
        alBufferData(_bufferIds[index], cache->_alBufferFormat, cache->_queBuffers[index],
                     cache->_queBufferSize[index], cache->_sampleRate);
    }
    alSourceQueueBuffers(_alSource, AudioCache::QUEUEBUFFER_NUM, _bufferIds);
    // The thread starts the source; it goes on from the first frame that is
    // not in the queued buffers.
    _rotateBufferThread = std::thread(&AudioPlayer::rotateBufferThread, this, cache->_queuedFrames);
    return true;
}

void AudioPlayer::rotateBufferThread(int64_t firstFrame)
{
    const AudioCache* cache = _audioCache;
    const size_t chunkBytes = static_cast<size_t>(cache->_queBufferBytes);
    // One chunk per refill, sized like a queue buffer; if it or the decoder cannot be had, only
    // the queued buffers play and the thread ends when the source stops.
    char* chunk = static_cast<char*>(std::malloc(chunkBytes));
    AudioDecoder decoder;
    bool dataEnded = !chunk || !decoder.open(cache->_fileFormat, cache->_fopenPath, cache->_fileFullPath);
    // Decoding resumes after the prefilled frames: if the queued buffers held 30000 frames,
    // reading starts at frame 30000.
    if (!dataEnded && firstFrame != 0 && !decoder.seek(firstFrame))
        dataEnded = true;

    // Started here rather than in play2d, and _ready is only set once this thread sees AL_PLAYING.
    alSourcePlay(_alSource);

    for (;;) {
        {
            std::lock_guard<std::mutex> lock(_sleepMutex);
            if (_exitThread)
                break;
        }
        ALint state = 0;
        alGetSourcei(_alSource, AL_SOURCE_STATE, &state);
        if (state == AL_PLAYING) {
            _ready.store(true, std::memory_order_release);
            ALint processed = 0;
            // After the data has ended, no buffer is unqueued, so the queue plays out and the
            // source stops.
            if (!dataEnded)
                alGetSourcei(_alSource, AL_BUFFERS_PROCESSED, &processed);
            for (; processed > 0; --processed) {
                long got = decoder.readFully(chunk, chunkBytes);
                // A looping stream seeks back to frame 0 at end of data, so it ends only if the
                // seek or the read fails.
                if (got <= 0 && _loop && decoder.seek(0))
                    got = decoder.readFully(chunk, chunkBytes);
                if (got <= 0) {
                    // The queued buffers still play out; the thread ends
                    // when the source has stopped, so that the tick frees
                    // the source and the id as for a whole-file sound.
                    dataEnded = true;
                    break;
                }
                ALuint buffer = 0;
                // Takes the oldest processed buffer, refills it with the chunk and queues it at
                // the end.
                alSourceUnqueueBuffers(_alSource, 1, &buffer);
                alBufferData(buffer, cache->_alBufferFormat, chunk, static_cast<ALsizei>(got), cache->_sampleRate);
                alSourceQueueBuffers(_alSource, 1, &buffer);
            }
        } else if (state == AL_STOPPED) {
            // The source stopped, either after playing out its queue or because it was stopped.
            break;
        }
        std::unique_lock<std::mutex> lock(_sleepMutex);
        // The flag is checked under the same mutex notifyExitThread sets it under, so an exit
        // request is never missed before the wait.
        if (!_exitThread)
            _sleepCondition.wait_for(lock, kRefillSleep);
    }

    decoder.close();
    std::free(chunk);
    // Set only after the decoder is closed and the chunk freed, so the tick removes the player
    // only once the thread has finished its work.
    _readyForRemove.store(true, std::memory_order_release);
}

void AudioPlayer::notifyExitThread()
{
    // A whole-file sound has no refill thread to end.
    if (!_streamingSource)
        return;
    {
        std::lock_guard<std::mutex> lock(_sleepMutex);
        _exitThread = true;
    }
    _sleepCondition.notify_all();
}

} // namespace engine::experimental
