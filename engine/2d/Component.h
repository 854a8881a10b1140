#pragma once

#include "engine/base/Ref.h"

#include <string>

namespace engine {

class Node;

// A named piece of behaviour attached to a node: told when it is added to
// and removed from its owner, when the owner enters and exits, and ticked
// from the owner's update.
class Component : public Ref {
public:
    Component();
    ~Component() override;

    virtual bool init();
    virtual void update(float delta);
    virtual void onEnter();
    virtual void onExit();
    virtual void onAdd();
    virtual void onRemove();

    const std::string& getName() const { return _name; }
    void setName(const std::string& name) { _name = name; }
    Node* getOwner() const { return _owner; }
    // Not retained: the owner retains its components.
    void setOwner(Node* owner) { _owner = owner; }

protected:
    Node* _owner = nullptr;
    std::string _name;
};

} // namespace engine
