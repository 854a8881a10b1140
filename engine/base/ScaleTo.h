#pragma once

#include "engine/base/ActionInterval.h"

namespace engine {

// Scales a node from its scale at start to the end scale.
class ScaleTo : public ActionInterval {
public:
    // Autoreleased; uniform end scale on all three axes.
    static ScaleTo* create(float duration, float scale);

    ~ScaleTo() override;

    ScaleTo* clone() const override;
    // No reverse: null.
    ScaleTo* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float time) override;

protected:
    ScaleTo();

    bool initWithDuration(float duration, float scaleX, float scaleY, float scaleZ);

    float _startScaleX = 0.0f;
    float _startScaleY = 0.0f;
    float _startScaleZ = 0.0f;
    float _endScaleX = 0.0f;
    float _endScaleY = 0.0f;
    float _endScaleZ = 0.0f;
    float _deltaX = 0.0f;
    float _deltaY = 0.0f;
    float _deltaZ = 0.0f;
};

} // namespace engine
