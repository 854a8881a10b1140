#pragma once

#include <string>

// The sound player as the application delegate, the interface and the
// client's load reach it: pause and resume with the window's focus,
// interface sounds, the music track and the enabled flag. The sound player itself replaces this file. Pause and resume are
// counted for the tests.
class SoundPlayer {
public:
    // Created on first use.
    static SoundPlayer* GetInstance();
    // Deletes the player when it exists.
    static void DestroyInstance();

    void Pause() { ++pauseCalls; }
    void Resume() { ++resumeCalls; }

    // Plays "sounds/ogg/<name>.ogg" once; the engine audio id, or -1.
    int Play(const std::string& name, float volume);
    // Stops the current music and plays the named track looped at the music
    // volume; its audio id, kept as the current music.
    int PlayMusic(const std::string& name);

    bool enabled = true;
    bool paused = false;
    // The current music track's audio id; -1 none.
    int currentMusicId = -1;
    // 0 to 1.
    float musicVolume = 0.5f;

    int pauseCalls = 0;
    int resumeCalls = 0;
};
