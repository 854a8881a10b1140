#pragma once

// The sound player as the application delegate reaches it when the window
// loses and regains the focus; the sound player itself replaces this file.
// Calls are counted for the tests.
class SoundPlayer {
public:
    // Created on first use.
    static SoundPlayer* GetInstance();
    // Deletes the player when it exists.
    static void DestroyInstance();

    void Pause() { ++pauseCalls; }
    void Resume() { ++resumeCalls; }

    int pauseCalls = 0;
    int resumeCalls = 0;
};
