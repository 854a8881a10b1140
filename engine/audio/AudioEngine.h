#pragma once

#include "engine/audio/AudioProfile.h"

#include <cstdint>
#include <functional>
#include <list>
#include <string>
#include <unordered_map>

namespace engine::experimental {

class AudioEngineImpl;

// The engine's front end for sound: plays a file and hands back an audio id,
// and stops, pauses, resumes or changes the volume of a live id. Starts the
// OpenAL back end and four decoding threads on first use. Main thread only,
// except lazyInit and addTask, which any thread may call.
class AudioEngine {
public:
    static constexpr int INVALID_AUDIO_ID = -1;
    static constexpr int MAX_INSTANCES = 32;

    enum class AudioState : int32_t {
        INITIALIZING = 0, // the id exists, playback has not started yet
        PLAYING = 1,
        PAUSED = 2,
    };

    struct AudioInfo {
        float volume = 1.0f;
        bool loop = false;
        AudioState state = AudioState::INITIALIZING;
    };

    class AudioEngineThreadPool;

    // Opens the sound device and starts the decoding threads once; false
    // (and nothing started) without a device. Later calls try again.
    static bool lazyInit();
    // Stops every sound, joins the decoding threads and closes the device;
    // the next lazyInit starts afresh. The Director's reset calls it.
    static void end();

    // The path is a full path. -1 when there is no device, no such file, 32
    // live ids already, or the back end refuses the file.
    static int play2d(const std::string& filePath, bool loop = false, float volume = 1.0f);
    static void stop(int audioID);
    static void pause(int audioID);
    static void resume(int audioID);
    static void setVolume(int audioID, float volume);
    // Forgets a live id; the back end calls it when a sound has ended or
    // could not start.
    static void remove(int audioID);

    // The record of a live id, or null for an id the engine does not know.
    static AudioInfo* getAudioInfo(int audioID);
    // The back end, null until lazyInit succeeded.
    static AudioEngineImpl* getImpl();

    // Any thread: queues a decoding job (after lazyInit; dropped without a
    // back end or pool).
    static void addTask(const std::function<void()>& task);

private:
    // The back end marks an id PLAYING when its sound starts.
    friend class AudioEngineImpl;

    static std::unordered_map<int, AudioInfo> s_audioIDInfoMap;
    static std::unordered_map<std::string, std::list<int>> s_audioPathIDMap;
    static std::unordered_map<std::string, AudioProfile> s_audioPathProfileMap;
};

} // namespace engine::experimental
