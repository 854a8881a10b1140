/*
 * Runs the OpenAL side of playback on the main thread. init opens the default device, makes one
 * context current and generates the sources. preload creates one cache per path and queues its
 * decode. play2d takes a free source, creates a player under a new id and registers a play
 * callback on the cache. That callback finds the back end again through AudioEngine::getImpl,
 * checks its generation, then lets startPlayer bind the cache or queue the id for removal. The
 * tick is scheduled by play2d and unscheduled once no player is left; it frees the source and id
 * of every stopped, failed or exited player.
 */
#include "engine/audio/AudioEngineImpl.h"

#include "engine/audio/AudioCache.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/AudioPlayer.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/platform/FileUtils.h"

#include <AL/alc.h>
#include <mpg123.h>

#include <atomic>

namespace engine::experimental {

namespace {

// Seconds between ticks, so finished sounds are collected about 20 times a second.
constexpr float kTickInterval = 0.05f;

// One device and context per process, made current for every thread.
ALCdevice* s_alDevice = nullptr;
ALCcontext* s_alContext = nullptr;
// True while mpg123 is not initialised; preload initialises it on the first ".mp3", and the
// destructor exits it and sets this back so a later back end initialises it again.
bool s_mpg123LazyInit = true;

// Each successful init takes the next value, so a callback captured under an earlier back end sees
// a different generation and does nothing.
std::atomic<uint64_t> s_generationCounter{0};
// Each new cache takes the next serial, so a cache made again for a path after a failure never
// matches callbacks registered on the old one.
uint64_t s_cacheSerialCounter = 0; // main thread only

// Reads the error of the AL call just made on a player's source; false, with
// the log line naming the function, when there was one.
bool sourceCallSucceeded(const char* function, int audioID)
{
    // alGetError also clears the error, which is why callers clear it just before the call they
    // check.
    const ALenum error = alGetError();
    if (error == AL_NO_ERROR)
        return true;
    log("%s: audio id = %d, error = %x\n", function, audioID, static_cast<unsigned>(error));
    return false;
}

} // namespace

AudioEngineImpl::AudioEngineImpl() = default;

AudioEngineImpl::~AudioEngineImpl()
{
    // Unscheduled first, so the scheduler cannot call update on an object that is half destroyed.
    unscheduleTick();
    // Players first: they detach the caches' buffers from the sources and
    // end their refill threads.
    _audioPlayers.clear();
    _audioCaches.clear();
    if (s_alContext) {
        // Sources are deleted while the context is still current.
        if (_sourcesGenerated)
            alDeleteSources(MAX_AUDIOINSTANCES, _alSources);
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(s_alContext);
        s_alContext = nullptr;
    }
    if (s_alDevice) {
        alcCloseDevice(s_alDevice);
        s_alDevice = nullptr;
    }
    // mpg123 is exited only if preload initialised it.
    if (!s_mpg123LazyInit) {
        mpg123_exit();
        s_mpg123LazyInit = true;
    }
}

bool AudioEngineImpl::init()
{
    // On any failure below, init returns false without closing what it opened; the destructor
    // closes the device and context through the globals.
    s_alDevice = alcOpenDevice(nullptr);
    if (!s_alDevice)
        return false;
    s_alContext = alcCreateContext(s_alDevice, nullptr);
    if (!s_alContext)
        return false;
    alcMakeContextCurrent(s_alContext);
    // Clears any pending error, so the check after alGenSources sees only that call.
    alGetError();

    alGenSources(MAX_AUDIOINSTANCES, _alSources);
    const ALenum error = alGetError();
    if (error != AL_NO_ERROR) {
        log("%s:generating sources fail! error = %x\n", "engine::experimental::AudioEngineImpl::init",
            static_cast<unsigned>(error));
        return false;
    }
    _sourcesGenerated = true;
    // Every generated source starts free; play2d scans _alSources in order, so the lowest free
    // source is taken.
    for (ALuint source : _alSources)
        _alSourceUsed[source] = false;
    _generation = ++s_generationCounter;
    return true;
}

AudioCache* AudioEngineImpl::preload(const std::string& filePath)
{
    // Keyed by the path as given, not the full path, so two spellings of one file get two caches.
    auto found = _audioCaches.find(filePath);
    if (found != _audioCaches.end())
        return found->second.get();

    FileUtils* fileUtils = FileUtils::getInstance();
    // Only ".ogg" and ".mp3" are accepted; any other extension gets null and starts no decode.
    const std::string extension = fileUtils->getFileExtension(filePath);
    AudioCache::FileFormat format = AudioCache::FileFormat::UNKNOWN;
    if (extension == ".ogg") {
        format = AudioCache::FileFormat::OGG;
    } else if (extension == ".mp3") {
        format = AudioCache::FileFormat::MP3;
        if (s_mpg123LazyInit) {
            mpg123_init();
            s_mpg123LazyInit = false;
        }
    } else {
        log("Unsupported media type file: %s\n", filePath.c_str());
        return nullptr;
    }

    auto cache = std::make_unique<AudioCache>();
    cache->_fileFormat = format;
    cache->_fileFullPath = fileUtils->fullPathForFilename(filePath);
    // Resolved here, so that the decoding threads never reach the file utilities.
    cache->_fopenPath = fileUtils->getFopenPath(cache->_fileFullPath);
    cache->_serial = ++s_cacheSerialCounter;
    AudioCache* raw = cache.get();
    // The map owns the cache; the decoding job gets the raw pointer.
    _audioCaches.emplace(filePath, std::move(cache));
    AudioEngine::addTask([raw] { raw->readDataTask(); });
    return raw;
}

int AudioEngineImpl::play2d(const std::string& filePath, bool loop, float volume)
{
    ALuint source = 0;
    bool sourceFound = false;
    // With every source in use, play2d returns -1 before touching caches, so no decode is started
    // for a sound that cannot play.
    for (ALuint candidate : _alSources) {
        if (!_alSourceUsed[candidate]) {
            source = candidate;
            sourceFound = true;
            break;
        }
    }
    if (!sourceFound)
        return AudioEngine::INVALID_AUDIO_ID;

    // Only a load that had failed before this request fails it at once; a
    // decode started here reports through the player like any other.
    const bool cachedBefore = _audioCaches.count(filePath) != 0;
    AudioCache* cache = preload(filePath);
    if (!cache)
        return AudioEngine::INVALID_AUDIO_ID;
    if (cachedBefore && cache->isLoadFailed()) {
        // Fails at once, and the next play of the path decodes it again.
        _audioCaches.erase(filePath);
        return AudioEngine::INVALID_AUDIO_ID;
    }

    // Ids count up from 0 within one back end and are not reused.
    const int audioID = _currentAudioID++;
    auto player = std::make_unique<AudioPlayer>();
    player->_alSource = source;
    player->_loop = loop;
    player->_volume = volume;
    _audioPlayers.emplace(audioID, std::move(player));
    // The source is marked used now, before the file is decoded, so a second play cannot take it
    // while the first is waiting.
    _alSourceUsed[source] = true;
    scheduleTick();

    // The callback captures path, serial and generation instead of the cache pointer, and looks
    // the cache up again when it runs.
    const uint64_t serial = cache->_serial;
    const uint64_t generation = _generation;
    cache->addPlayCallback([filePath, serial, generation, audioID] {
        // Posted by a decoding thread: the back end may have ended since.
        AudioEngineImpl* impl = AudioEngine::getImpl();
        if (impl && impl->_generation == generation)
            impl->startPlayer(filePath, serial, audioID);
    });
    return audioID;
}

// If a failed cache with serial 3 was erased and a new one with serial 5 made for the same path, a
// callback carrying 3 gets null here.
AudioCache* AudioEngineImpl::findCache(const std::string& filePath, uint64_t cacheSerial) const
{
    auto found = _audioCaches.find(filePath);
    if (found == _audioCaches.end() || found->second->_serial != cacheSerial)
        return nullptr;
    return found->second.get();
}

void AudioEngineImpl::startPlayer(const std::string& filePath, uint64_t cacheSerial, int audioID)
{
    auto found = _audioPlayers.find(audioID);
    if (found == _audioPlayers.end())
        return; // stopped before its file was ready
    AudioCache* cache = findCache(filePath, cacheSerial);
    // A cache that is ready but whose player fails to start falls through to the removal queue
    // like a missing cache.
    if (cache && cache->isReady()) {
        if (found->second->play2d(cache)) {
            AudioEngine::s_audioIDInfoMap[audioID].state = AudioEngine::AudioState::PLAYING;
            return;
        }
    } else if (cache && cache->isLoadFailed()) {
        _audioCaches.erase(filePath);
    }
    // _toRemoveAudioIDs is only touched under _threadMutex; the tick collects the id.
    std::lock_guard<std::mutex> lock(_threadMutex);
    _toRemoveAudioIDs.push_back(audioID);
}

bool AudioEngineImpl::setVolume(int audioID, float volume)
{
    auto found = _audioPlayers.find(audioID);
    if (found == _audioPlayers.end())
        return false;
    AudioPlayer* player = found->second.get();
    player->_volume = volume;
    // A player that has not started only stores the volume; AudioPlayer::play2d applies the stored
    // _volume when the sound starts.
    if (player->isReady()) {
        alGetError();
        alSourcef(player->_alSource, AL_GAIN, volume);
        if (!sourceCallSucceeded("engine::experimental::AudioEngineImpl::setVolume", audioID))
            return false;
    }
    return true;
}

bool AudioEngineImpl::pause(int audioID)
{
    auto found = _audioPlayers.find(audioID);
    if (found == _audioPlayers.end())
        return false;
    alGetError();
    alSourcePause(found->second->_alSource);
    return sourceCallSucceeded("engine::experimental::AudioEngineImpl::pause", audioID);
}

bool AudioEngineImpl::resume(int audioID)
{
    auto found = _audioPlayers.find(audioID);
    if (found == _audioPlayers.end())
        return false;
    alGetError();
    alSourcePlay(found->second->_alSource);
    return sourceCallSucceeded("engine::experimental::AudioEngineImpl::resume", audioID);
}

bool AudioEngineImpl::stop(int audioID)
{
    auto found = _audioPlayers.find(audioID);
    if (found == _audioPlayers.end())
        return false;
    AudioPlayer* player = found->second.get();
    bool result = true;
    // Only a started source is stopped; one still waiting for its file is just forgotten.
    if (player->isReady()) {
        alGetError();
        alSourceStop(player->_alSource);
        result = sourceCallSucceeded("engine::experimental::AudioEngineImpl::stop", audioID);
    }
    if (player->isStreaming()) {
        // Its refill thread still uses the source: the tick frees both once
        // the thread has ended.
        player->notifyExitThread();
    } else {
        removePlayer(audioID);
    }
    return result;
}

void AudioEngineImpl::update(float)
{
    // try_to_lock keeps the tick from blocking; if the mutex is busy the failed ids wait for the
    // next tick. The list is swapped out so the removals run after the lock is released.
    std::unique_lock<std::mutex> lock(_threadMutex, std::try_to_lock);
    if (lock.owns_lock()) {
        std::vector<int> failed;
        failed.swap(_toRemoveAudioIDs);
        lock.unlock();
        for (int audioID : failed) {
            // An id already stopped and removed is skipped.
            if (_audioPlayers.count(audioID)) {
                removePlayer(audioID);
                AudioEngine::remove(audioID);
            }
        }
    }

    std::vector<int> finished;
    for (auto& [audioID, player] : _audioPlayers) {
        // Covers streams whose refill thread has ended after a stop or after the source stopped.
        if (player->isReadyForRemoval()) {
            finished.push_back(audioID);
            continue;
        }
        // Players still waiting for their file have no started source to query.
        if (!player->isReady())
            continue;
        ALint state = 0;
        alGetSourcei(player->_alSource, AL_SOURCE_STATE, &state);
        if (state != AL_STOPPED)
            continue;
        // A stopped stream's id is forgotten now, but its player and source stay until the refill
        // thread has ended; a later tick collects it through isReadyForRemoval.
        if (player->isStreaming()) {
            AudioEngine::remove(audioID);
            player->notifyExitThread();
        } else {
            finished.push_back(audioID);
        }
    }
    // Removal waits until after the loop, because erasing from _audioPlayers while iterating it
    // would invalidate the loop.
    for (int audioID : finished) {
        removePlayer(audioID);
        AudioEngine::remove(audioID);
    }

    // The tick ends when nothing plays; the next play2d schedules it again.
    if (_audioPlayers.empty())
        unscheduleTick();
}

int AudioEngineImpl::getSourcesInUse() const
{
    int inUse = 0;
    for (const auto& [source, used] : _alSourceUsed)
        inUse += used ? 1 : 0;
    return inUse;
}

void AudioEngineImpl::releaseSource(ALuint source)
{
    auto found = _alSourceUsed.find(source);
    if (found != _alSourceUsed.end())
        found->second = false;
}

void AudioEngineImpl::removePlayer(int audioID)
{
    auto found = _audioPlayers.find(audioID);
    if (found == _audioPlayers.end())
        return;
    const ALuint source = found->second->_alSource;
    // The player's destructor detaches its buffers from the source and
    // joins a refill thread that has already ended.
    _audioPlayers.erase(found);
    releaseSource(source);
}

void AudioEngineImpl::scheduleTick()
{
    // _lazyInitLoop is true only while no tick is scheduled, so repeated plays schedule it once.
    if (!_lazyInitLoop)
        return;
    _lazyInitLoop = false;
    Director::getInstance()->getScheduler()->schedule(&AudioEngineImpl::update, this, kTickInterval, false);
}

void AudioEngineImpl::unscheduleTick()
{
    if (_lazyInitLoop)
        return;
    _lazyInitLoop = true;
    // Uses the Director only if it still exists, as during shutdown.
    if (Director* director = Director::getInstanceIfExists())
        director->getScheduler()->unschedule(&AudioEngineImpl::update, this);
}

} // namespace engine::experimental
