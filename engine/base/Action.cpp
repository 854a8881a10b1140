/*
 * Base action defaults: done at once, no reverse, step and update do nothing, and starting records
 * the node in both target fields.
 */
#include "engine/base/Action.h"

#include "engine/base/StringUtils.h"

namespace engine {

Action::Action() = default;

Action::~Action() = default;

std::string Action::description() const
{
    return StringUtils::format("<Action | Tag = %d", _tag);
}

Action* Action::reverse() const
{
    return nullptr;
}

bool Action::isDone() const
{
    return true;
}

void Action::startWithTarget(Node* target)
{
    _owningTarget = _target = target;
}

void Action::stop()
{
    _target = nullptr;
}

void Action::step(float)
{
}

void Action::update(float)
{
}

} // namespace engine
