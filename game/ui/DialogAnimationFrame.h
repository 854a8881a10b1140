#pragma once

#include "game/ui/DialogAnimationPoint.h"

#include <cstddef>
#include <string>
#include <vector>

class DialogAnimation;

// A named path of points that one item follows in order.
class DialogAnimationFrame {
public:
    DialogAnimationFrame() = default;

    // "Name" and one point per "Point" child; no point is current.
    void Load(const tinyxml2::XMLElement* element, DialogAnimation* ownerAnimation);
    // The current point, null when none.
    DialogAnimationPoint* GetCurrentPoint();

    std::string name;
    DialogAnimation* owner = nullptr;
    std::vector<DialogAnimationPoint> points;
    // Index into points; -1 none.
    int32_t currentPoint = -1;
    DialogItem* item = nullptr;
};
