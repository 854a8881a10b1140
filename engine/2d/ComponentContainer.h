#pragma once

#include "engine/2d/Component.h"
#include "engine/base/Vector.h"

#include <string>

namespace engine {

class Node;

// The components of one node, by name, in the order they were added. Holds
// one reference per component.
class ComponentContainer {
public:
    explicit ComponentContainer(Node* owner);
    ~ComponentContainer();

    ComponentContainer(const ComponentContainer&) = delete;
    ComponentContainer& operator=(const ComponentContainer&) = delete;

    Component* get(const std::string& name) const;
    // False when the name is taken.
    bool add(Component* component);
    // False when no component has the name.
    bool remove(const std::string& name);
    void removeAll();
    bool isEmpty() const { return _components.empty(); }

    void onEnter();
    void onExit();
    void update(float delta);

private:
    Node* _owner;
    Vector<Component*> _components;
};

} // namespace engine
