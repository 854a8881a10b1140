/*
 * Scales a node's x, y and z scales linearly from the values they have at start to fixed end
 * values. startWithTarget captures the start scales and their distances to the end. update then
 * sets each scale to its start plus its distance times the progress fraction.
 */
#include "engine/base/ScaleTo.h"

#include "engine/2d/Node.h"

namespace engine {

ScaleTo::ScaleTo() = default;

ScaleTo::~ScaleTo() = default;

ScaleTo* ScaleTo::create(float duration, float scale)
{
    auto* action = new ScaleTo;
    action->initWithDuration(duration, scale, scale, scale);
    action->autorelease();
    return action;
}

bool ScaleTo::initWithDuration(float duration, float scaleX, float scaleY, float scaleZ)
{
    ActionInterval::initWithDuration(duration);
    _endScaleX = scaleX;
    _endScaleY = scaleY;
    _endScaleZ = scaleZ;
    return true;
}

ScaleTo* ScaleTo::clone() const
{
    auto* action = new ScaleTo;
    // The clone keeps only the duration and the end scales; its start comes from whichever node it
    // starts on.
    action->initWithDuration(_duration, _endScaleX, _endScaleY, _endScaleZ);
    action->autorelease();
    return action;
}

ScaleTo* ScaleTo::reverse() const
{
    return nullptr;
}

void ScaleTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    _startScaleX = target->getScaleX();
    _startScaleY = target->getScaleY();
    _startScaleZ = target->getScaleZ();
    _deltaX = _endScaleX - _startScaleX;
    _deltaY = _endScaleY - _startScaleY;
    _deltaZ = _endScaleZ - _startScaleZ;
}

void ScaleTo::update(float time)
{
    if (!_target)
        return;
    // Start 1, end 3 and time 0.5 give 1 + 2 × 0.5 = 2.
    _target->setScaleX(_startScaleX + _deltaX * time);
    _target->setScaleY(_startScaleY + _deltaY * time);
    _target->setScaleZ(_startScaleZ + _deltaZ * time);
}

} // namespace engine
