#pragma once

#include "engine/base/FiniteTimeAction.h"

namespace engine {

// An action stepped over its duration: progress is the elapsed time over
// the duration, clamped to [0, 1]. The first step only starts the clock.
class ActionInterval : public FiniteTimeAction {
public:
    ~ActionInterval() override;

    float getElapsed() const { return _elapsed; }

    ActionInterval* clone() const override = 0;
    bool isDone() const override;
    void startWithTarget(Node* target) override;
    void step(float dt) override;

protected:
    ActionInterval();

    // A duration of 0 becomes the single-precision epsilon.
    bool initWithDuration(float duration);

    float _elapsed = 0.0f;
    bool _firstTick = true;
};

} // namespace engine
