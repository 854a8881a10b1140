/*
 * Reads one point's target rectangle, speed and worker, draws a target inside the rectangle at
 * Start, and moves the item toward it on each Step, faster by the acceleration every tick. On
 * arrival it calls the worker with Param1 and Param2. Start must come before Step, which does
 * nothing without an item.
 */
#include "game/ui/DialogAnimationPoint.h"

#include "game/base/RandomRange.h"
#include "game/ui/DialogAnimation.h"
#include "game/ui/DialogAnimationFrame.h"
#include "game/ui/DialogItem.h"
#include "game/ui/XmlAttributes.h"

#include <tinyxml2.h>

#include <cmath>
#include <cstdlib>

namespace {

// The step along one axis: the speed's whole units toward the target, never
// past it. A speed below 1 (or not a number) moves nothing.
int32_t stepToward(int32_t from, int32_t to, float speed)
{
    // The difference is taken in 64 bits so two extreme int32 values cannot overflow. From 10 to 3
    // at speed 2.5, the distance is 7 and the step is -2; at speed 9 the step is -7, which lands
    // exactly.
    const int64_t distance = std::llabs(static_cast<int64_t>(to) - from);
    int64_t step = 0;
    if (speed >= 1.0f)
        step = speed >= static_cast<float>(distance) ? distance : static_cast<int64_t>(speed);
    return static_cast<int32_t>(to < from ? -step : step);
}

} // namespace

void DialogAnimationPoint::Load(const tinyxml2::XMLElement* element, DialogAnimationFrame* owner)
{
    ownerFrame = owner;
    ReadIntAttribute(element, "MinX", minX);
    ReadIntAttribute(element, "MinY", minY);
    ReadIntAttribute(element, "MaxX", maxX);
    ReadIntAttribute(element, "MaxY", maxY);
    ReadFloatAttribute(element, "Speed0", speed0);
    ReadFloatAttribute(element, "Acceleration", acceleration);
    param1 = AttributeText(element, "Param1");
    param2 = AttributeText(element, "Param2");
    worker = nullptr;
    // Callbacks are looked up only here, so only those registered on the animation before Load are
    // found.
    if (const char* workerName = element->Attribute("Worker"); workerName && owner && owner->owner)
        worker = owner->owner->FindCallback(workerName);
}

void DialogAnimationPoint::Start(DialogItem* moved)
{
    item = moved;
    steps = 0.0f;
    targetX = RandomRange(minX, maxX);
    targetY = RandomRange(minY, maxY);
    if (item) {
        targetX += item->shiftX;
        targetY += item->shiftY;
    }
}

bool DialogAnimationPoint::Step()
{
    if (!item)
        return false;
    // steps counts finished ticks, so the first tick moves at speed0. With speed0 2 and
    // acceleration 0.5, the speeds are 2, 2.5, 3 and so on.
    const float speed = speed0 + acceleration * steps;
    steps += 1.0f;
    item->MoveBy(stepToward(item->x, targetX, speed), stepToward(item->y, targetY, speed), false);
    // Arrival needs both axes on target; while the speed stays below 1 nothing moves.
    if (item->x != targetX || item->y != targetY)
        return false;
    if (worker)
        worker(param1.c_str(), param2.c_str());
    return true;
}
