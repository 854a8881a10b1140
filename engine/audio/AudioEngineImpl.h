#pragma once

#include "engine/base/Ref.h"

#include <AL/al.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine::experimental {

class AudioCache;
class AudioPlayer;

// The OpenAL back end of AudioEngine: the device and context, 32 sources,
// one decoded cache per sound file and one player per playing audio id, and
// a main-thread tick every 0.05 s that collects finished sounds. Everything
// here runs on the main thread; decoding threads only fill caches, and a
// sound whose file was still decoding is started by a function they post to
// the main thread.
class AudioEngineImpl : public Ref {
public:
    static constexpr int MAX_AUDIOINSTANCES = 32;

    AudioEngineImpl();
    // Stops every sound (streams' refill threads are joined), frees the
    // buffers and sources and closes the device.
    ~AudioEngineImpl() override;

    bool init();
    // -1 when every source is in use or the file's type is not played.
    int play2d(const std::string& filePath, bool loop, float volume);
    // The cache of the file, created and queued for decoding on first use;
    // null for a type that is not played.
    AudioCache* preload(const std::string& filePath);

    bool setVolume(int audioID, float volume);
    bool pause(int audioID);
    bool resume(int audioID);
    bool stop(int audioID);

    // The tick: frees the sources and ids of finished or failed sounds.
    void update(float dt);

    // Number of sources in use, for the engine's own checks.
    int getSourcesInUse() const;
    bool hasPlayer(int audioID) const { return _audioPlayers.count(audioID) != 0; }
    bool isTickScheduled() const { return !_lazyInitLoop; }

private:
    // A play callback: starts the id's player on the cache, on the main thread.
    void startPlayer(const std::string& filePath, uint64_t cacheSerial, int audioID);
    // Looks a cache up by path and serial, so that a callback never reaches a
    // cache that has been dropped and replaced since.
    AudioCache* findCache(const std::string& filePath, uint64_t cacheSerial) const;
    void releaseSource(ALuint source);
    // Detaches and frees what the player holds, then forgets it.
    void removePlayer(int audioID);
    void scheduleTick();
    void unscheduleTick();

    ALuint _alSources[MAX_AUDIOINSTANCES] = {};
    std::unordered_map<ALuint, bool> _alSourceUsed;
    std::unordered_map<std::string, std::unique_ptr<AudioCache>> _audioCaches;
    std::unordered_map<int, std::unique_ptr<AudioPlayer>> _audioPlayers;
    // Ids whose start failed; the tick frees them. Failed caches are dropped
    // where the failure is seen, since every start runs on the main thread.
    std::mutex _threadMutex;
    std::vector<int> _toRemoveAudioIDs;
    bool _lazyInitLoop = true; // true while the tick is not scheduled
    int _currentAudioID = 0;

    bool _sourcesGenerated = false;
    // Lets callbacks posted by an earlier back end recognise that they are stale.
    uint64_t _generation = 0;
};

} // namespace engine::experimental
