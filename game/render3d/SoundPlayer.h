#pragma once

#include "engine/math/Vec3.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

// The game's sound effects and music by short name ("sounds/ogg/<name>.ogg")
// through the engine's audio engine: the user's volumes ("SoundVolume" and
// "MusicVolume", percentages), positional sounds fading with their distance
// from the camera, and the one music track, paused while the window has no
// focus. Main thread only, but for its making and `Enable`, which the
// client's load runs on its worker while the focus may come and go.
class SoundPlayer {
public:
    // Created on first use: no music, not paused, not enabled.
    static SoundPlayer* GetInstance();
    // Deletes the player when it exists.
    static void DestroyInstance();

    // When the client starts its game connection: enabled when the audio
    // engine starts, unless the sound is disabled in the settings.
    bool Enable(bool soundDisabled);

    // The audio id of the named sound started at the volume (0..1), or -1:
    // when not enabled, while paused, or for a file that is not there.
    int Play(float volume, const std::string& name, bool loop);
    // The named sound at a world position: the sound volume fades to nothing
    // at 6,000 units from the camera's eye; below 0.1 it is not played (-1).
    int PlayAt(const std::string& name, const engine::Vec3& position);
    // Stops the current track and plays the named one looped at the music
    // volume; its id becomes the current music (-1 while paused: then no
    // music plays until the next track is asked for).
    int PlayMusic(const std::string& name);
    // Stops the current track.
    void StopMusic();
    // Sets the current track to the stored music volume (the options screen
    // stores it first).
    void UpdateMusicVolume();

    // The window lost the focus: the current track pauses.
    void Pause();
    // The window has the focus again: a paused track plays on.
    void Resume();

    // A positional sound loud enough to play, recorded with its volume and
    // the audio id it got while a recorder is set (tests of the entities
    // that ask for them; the sound plays all the same).
    struct PlayedSound {
        std::string name;
        engine::Vec3 position;
        float volume = 0.0f;
        int audioId = -1;
    };
    void SetRecorder(std::vector<PlayedSound>* recorder) { _recorder = recorder; }

    bool IsEnabled() const { return _enabled; }
    bool IsPaused() const { return _paused; }
    int GetMusicId() const { return _musicId; }

private:
    SoundPlayer() = default;

    // Whether the audio engine still knows the id.
    static bool IsLive(int audioId);

    int _musicId = -1;
    bool _paused = false;
    // Set by the load's worker: what the main thread reads once it is set
    // includes the audio engine's start.
    std::atomic<bool> _enabled{false};
    std::vector<PlayedSound>* _recorder = nullptr;
};
