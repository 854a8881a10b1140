#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Sprite;
}

// A rectangle in window pixels measured from the top-left corner, as the
// interface places its pictures.
struct SplashRect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
};

// Where the splash puts its pictures in a window of a size: the 1920 x 1080
// background covers the window (centred horizontally, aligned with the top
// edge, so a narrower window cuts it at both sides and a wider one at the
// bottom); the progress square of side 60 scaled units sits 20 scaled units
// from the right and bottom edges, a unit being the smaller of width / 800
// and height / 600.
struct SplashLayout {
    float scale = 0.0f;
    float backgroundScale = 0.0f;
    SplashRect background;
    SplashRect progress;
};
SplashLayout ComputeSplashLayout(float viewWidth, float viewHeight);

// Which frame of an animation shows: with two frames or more, the next one
// once more than the period has passed since the last switch.
struct SplashFrameTimer {
    int32_t lastSwitch = 0;
    int32_t index = 0;
    int32_t period = 300;

    void Advance(size_t frameCount, int32_t now);
};

// The splash's clock in milliseconds: the client's once a client exists,
// else the process's.
int32_t SplashClock();

// The picture the main screen draws while the client loads and behind the
// start and login menus: a full-window background and, while the splash
// holds the frame interval, a 24-frame progress animation in the lower
// right corner. Holding keeps the director's frame interval at 1/24 s, so
// that a high frame rate does not slow loading on the main thread; the main
// menu releases the hold and a teleport takes it again. Main thread only.
class LoadingSplash {
public:
    // An animation: retained sprites of its frames and their timing.
    struct Animation {
        std::vector<engine::Sprite*> frames;
        SplashFrameTimer timer;
    };

    // Takes the GL view's frame size (none without a view).
    LoadingSplash();
    // Unloads.
    ~LoadingSplash();

    LoadingSplash(const LoadingSplash&) = delete;
    LoadingSplash& operator=(const LoadingSplash&) = delete;

    // Registers the sheet "textures/atlas/begin.plist", builds the
    // background and the progress animation, and takes the hold.
    void Load();
    // A named animation (a second one of a name replaces the first) of the
    // frames of a ';'-separated list, placed in the rectangle; period 300 ms.
    void AddAnimation(const std::string& frames, float x, float y, float width, float height);
    // Advances and draws the animations in name order, then the progress
    // animation while holding the frame interval. Animations without frames
    // are skipped.
    void Draw();

    // When not holding: saves the director's interval and sets 1/24 s.
    void HoldFrameInterval();
    // When holding: gives the director the saved interval back.
    void ReleaseFrameInterval();
    bool HoldsFrameInterval() const { return _holdsFrameInterval; }

    // Releases the animations and the sheet's frames, and the hold.
    void Unload();

    const std::map<std::string, std::unique_ptr<Animation>>& Animations() const { return _animations; }
    const Animation& Progress() const { return _progress; }

private:
    float _viewWidth = 0.0f;
    float _viewHeight = 0.0f;
    float _horizontalFactor = 0.0f;
    float _verticalFactor = 0.0f;
    float _scale = 0.0f;
    float _savedFrameInterval = 0.0f;
    bool _holdsFrameInterval = false;
    std::map<std::string, std::unique_ptr<Animation>> _animations;
    Animation _progress;
};

// The splash, created and loaded on first use.
LoadingSplash* GetLoadingSplash();
// Gives the director its frame interval back when a splash holds it. With
// no splash nothing holds it, and none is made: a screen may let go of the
// hold as the game shuts down, after the splash went with the main screen,
// and a splash made then would outlive the director its sprites draw with.
void ReleaseLoadingSplashHold();
// Unloads and deletes the splash when there is one.
void DestroyLoadingSplash();
