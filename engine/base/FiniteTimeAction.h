#pragma once

#include "engine/base/Action.h"

namespace engine {

// An action with a duration in seconds.
class FiniteTimeAction : public Action {
public:
    ~FiniteTimeAction() override;

    float getDuration() const { return _duration; }
    void setDuration(float duration) { _duration = duration; }

    FiniteTimeAction* clone() const override = 0;

protected:
    FiniteTimeAction();

    float _duration = 0.0f;
};

} // namespace engine
