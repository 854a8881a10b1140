#pragma once

#include "game/ui/DialogAnimationFrame.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// What a frame start tells every callback (its second argument).
struct DialogAnimationFrameStart {
    class DialogAnimation* animation = nullptr;
    const char* frameName = "";
};

// Moves one dialog item (a panel, as a rule) along named frames of target
// points, tick by tick, and tells the screen when a point is reached and a
// frame starts. Targets are random points of rectangles (RandomRange), so
// that plays differ slightly. Screens register their callbacks before Load,
// play frames by name and call Update once per tick.
class DialogAnimation {
public:
    DialogAnimation() = default;

    DialogAnimation(const DialogAnimation&) = delete;
    DialogAnimation& operator=(const DialogAnimation&) = delete;

    // A callback of the same name has its function replaced.
    void AddCallback(const std::string& name, DialogAnimationCallback callback);
    // Null for a name not registered.
    DialogAnimationCallback FindCallback(const std::string& name) const;
    // "DeltaXPosInit", "DeltaYPosInit" (their "Value") and the "Frame"
    // children of "Frames"; the animation is idle afterwards.
    void Load(const tinyxml2::XMLElement* element);
    void Clear();
    // Starts the frame of exactly that name from its first point and tells
    // every callback; a name no frame has changes nothing.
    void PlayFrame(const std::string& frameName);
    // One tick.
    void Update();
    // No frame is current afterwards; the item stays where it is.
    void Stop() { _current = nullptr; }
    bool IsPlaying() const { return _current != nullptr; }
    DialogAnimationFrame* GetCurrentFrame() const { return _current; }

    std::vector<std::unique_ptr<DialogAnimationFrame>> frames;
    std::vector<std::pair<std::string, DialogAnimationCallback>> callbacks;
    // Set by the screen; not owned.
    DialogItem* item = nullptr;
    int32_t deltaXPosInit = 0;
    int32_t deltaYPosInit = 0;

private:
    DialogAnimationFrame* _current = nullptr;
};
