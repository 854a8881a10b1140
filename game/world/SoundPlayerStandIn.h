#pragma once

// The sound player as the application delegate reaches it when the window
// loses and regains the focus, and as the client load enables it; the sound
// player itself replaces this file. Calls are counted for the tests.
class SoundPlayer {
public:
    // Created on first use.
    static SoundPlayer* GetInstance();
    // Deletes the player when it exists.
    static void DestroyInstance();

    void Pause() { ++pauseCalls; }
    void Resume() { ++resumeCalls; }

    // Set by the client load to whether the audio engine started.
    bool enabled = false;
    int pauseCalls = 0;
    int resumeCalls = 0;
};
