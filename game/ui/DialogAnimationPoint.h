#pragma once

#include <cstdint>
#include <string>

namespace tinyxml2 {
class XMLElement;
} // namespace tinyxml2

class DialogAnimationFrame;
class DialogItem;

// A callback of an animation: (a first string, a pointer). A point's worker
// gets (Param1, Param2 as a C string); a frame start is announced with
// ("StartFrame", a DialogAnimationFrameStart).
using DialogAnimationCallback = void (*)(const char* first, const void* second);

// One leg of an animation frame: the item moves toward a random point of a
// target rectangle, faster every tick, and calls the point's worker on
// arrival.
class DialogAnimationPoint {
public:
    DialogAnimationPoint() = default;

    // The attributes; 0 or empty for those missing. The worker is the owner
    // animation's callback of that name, none when it has none.
    void Load(const tinyxml2::XMLElement* element, DialogAnimationFrame* owner);
    // Takes the item and draws the target: x first, then y, plus the item's
    // letterbox shift.
    void Start(DialogItem* moved);
    // One tick's move; true on arrival (the worker has been called).
    bool Step();

    int32_t minX = 0;
    int32_t minY = 0;
    int32_t maxX = 0;
    int32_t maxY = 0;
    int32_t targetX = 0;
    int32_t targetY = 0;
    float speed0 = 0.0f;
    float acceleration = 0.0f;
    float steps = 0.0f;
    DialogItem* item = nullptr;
    DialogAnimationCallback worker = nullptr;
    std::string param1;
    std::string param2;
    DialogAnimationFrame* ownerFrame = nullptr;
};
