/*
 * Default component behaviour: every hook does nothing and init always succeeds, so subclasses
 * override only what they need.
 */
#include "engine/2d/Component.h"

namespace engine {

Component::Component() = default;

Component::~Component() = default;

bool Component::init()
{
    return true;
}

void Component::update(float)
{
}

void Component::onEnter()
{
}

void Component::onExit()
{
}

void Component::onAdd()
{
}

void Component::onRemove()
{
}

} // namespace engine
