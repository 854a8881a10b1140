#pragma once

// The start-up splash as the main screen and the delegate reach it: the
// hold of the frame interval at 1/24 s while the client loads, and a draw
// that shows nothing yet. The splash itself replaces this file.
class LoadingSplash {
public:
    // When not holding: saves the director's interval and sets 1/24 s.
    void HoldFrameInterval();
    // When holding: gives the director its saved interval back.
    void ReleaseFrameInterval();
    void Draw() {}

    bool HoldsFrameInterval() const { return _holdsFrameInterval; }

private:
    float _savedFrameInterval = 0.0f;
    bool _holdsFrameInterval = false;
};

// The splash, created and loaded (taking the hold) on first use.
LoadingSplash* GetLoadingSplash();
// Unloads (releasing the hold) and deletes the splash when it exists.
void DestroyLoadingSplash();
