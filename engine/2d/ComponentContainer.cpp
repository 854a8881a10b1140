/*
 * Keeps a node's components in a Vector, unique by name, and forwards the owner's enter, exit and
 * update to each one. add and remove tie a component to the owner or untie it, then call its onAdd
 * or onRemove. The destructor removes all of them the same way.
 */
#include "engine/2d/ComponentContainer.h"

#include "engine/2d/Component.h"

namespace engine {

ComponentContainer::ComponentContainer(Node* owner)
    : _owner(owner)
{
}

ComponentContainer::~ComponentContainer()
{
    removeAll();
}

Component* ComponentContainer::get(const std::string& name) const
{
    for (Component* component : _components) {
        if (component->getName() == name)
            return component;
    }
    return nullptr;
}

bool ComponentContainer::add(Component* component)
{
    // Null components and names already taken are refused.
    if (!component || get(component->getName()))
        return false;
    _components.pushBack(component);
    component->setOwner(_owner);
    component->onAdd();
    return true;
}

bool ComponentContainer::remove(const std::string& name)
{
    Component* component = get(name);
    if (!component)
        return false;
    // Kept alive until it has been told.
    component->retain();
    _components.eraseObject(component);
    component->onRemove();
    component->setOwner(nullptr);
    component->release();
    return true;
}

void ComponentContainer::removeAll()
{
    // Each round removes the front component by name, so each one gets onRemove and loses its
    // owner; the loop ends when the vector is empty.
    while (!_components.empty())
        remove(_components.front()->getName());
}

void ComponentContainer::onEnter()
{
    // A copy, so a hook may add or remove components.
    Vector<Component*> components = _components;
    for (Component* component : components)
        component->onEnter();
}

void ComponentContainer::onExit()
{
    Vector<Component*> components = _components;
    for (Component* component : components)
        component->onExit();
}

void ComponentContainer::update(float delta)
{
    Vector<Component*> components = _components;
    for (Component* component : components)
        component->update(delta);
}

} // namespace engine
