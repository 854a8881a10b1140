#pragma once

#include "engine/base/Ref.h"

#include <cstddef>

namespace engine {

class Action;
class Node;

// Runs the actions of every target once per frame (ticked by the director
// at the scheduler's system priority). Targets are kept in the order they
// were added; a target is retained while it has actions. Removals during
// the tick are safe: the action being stepped lives until its step returns
// and an emptied target is dropped after its turn. Main thread only.
class ActionManager : public Ref {
public:
    ActionManager();
    ~ActionManager() override;

    // Starts the action on the target. A new target takes the paused flag;
    // a known one keeps its own.
    void addAction(Action* action, Node* target, bool paused);

    void removeAllActions();
    void removeAllActionsFromTarget(Node* target);
    void removeAction(Action* action);
    // The first action of the target with the tag.
    void removeActionByTag(int tag, Node* target);
    Action* getActionByTag(int tag, const Node* target) const;

    void pauseTarget(Node* target);
    void resumeTarget(Node* target);

    void update(float dt);

private:
    struct Element;

    Element* findElement(const Node* target) const;
    void removeActionAtIndex(size_t index, Element* element);
    void deleteElement(Element* element);

    Element* _targets = nullptr; // hash by target, in insertion order
    Element* _currentTarget = nullptr;
    bool _currentTargetSalvaged = false;
};

} // namespace engine
