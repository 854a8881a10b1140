/*
 * Turns elapsed time into 0..1 progress for timed actions: step adds each frame's dt to _elapsed
 * and passes elapsed over duration, clamped, to update.
 */
#include "engine/base/ActionInterval.h"

#include <algorithm>
#include <cfloat>

namespace engine {

ActionInterval::ActionInterval() = default;

ActionInterval::~ActionInterval() = default;

bool ActionInterval::initWithDuration(float duration)
{
    // A zero duration becomes FLT_EPSILON, so the second step already reports progress 1 instead
    // of dividing by zero.
    _duration = duration == 0.0f ? FLT_EPSILON : duration;
    _elapsed = 0.0f;
    _firstTick = true;
    return true;
}

bool ActionInterval::isDone() const
{
    return _elapsed >= _duration;
}

void ActionInterval::startWithTarget(Node* target)
{
    FiniteTimeAction::startWithTarget(target);
    _elapsed = 0.0f;
    _firstTick = true;
}

void ActionInterval::step(float dt)
{
    // The first step after a start reports 0 whatever dt is: duration 2 with steps of 0.5 gives 0,
    // 0.25, 0.5.
    if (_firstTick) {
        _firstTick = false;
        _elapsed = 0.0f;
    } else {
        _elapsed += dt;
    }

    float progress = _elapsed / std::max(_duration, FLT_EPSILON);
    // Not above 0 (NaN included) gives 0.
    if (!(progress > 0.0f))
        progress = 0.0f;
    else if (progress > 1.0f)
        progress = 1.0f;
    update(progress);
}

} // namespace engine
