/*
 * Steps every target's actions once per update, keeping one hash entry per target node that
 * retains the node while it has actions. While update steps an entry, _currentTarget and the
 * entry's currentAction mark what is in use. The removal methods then retain the in-flight action
 * or flag the entry instead of freeing it, and update releases or deletes afterward.
 */
#include "engine/base/ActionManager.h"

#include "engine/2d/Node.h"
#include "engine/base/Action.h"
#include "engine/base/Vector.h"

#include <uthash.h>

namespace engine {

struct ActionManager::Element {
    Vector<Action*> actions;
    Node* target = nullptr; // retained
    int actionIndex = 0;    // position being stepped by update
    Action* currentAction = nullptr;
    // Set when the in-flight action was removed during its step, which retained it once for update
    // to release.
    bool currentActionSalvaged = false;
    bool paused = false;
    UT_hash_handle hh;
};

namespace {

constexpr size_t kActionCapacity = 4;

} // namespace

ActionManager::ActionManager() = default;

ActionManager::~ActionManager()
{
    removeAllActions();
}

ActionManager::Element* ActionManager::findElement(const Node* target) const
{
    Element* element = nullptr;
    // Keyed by the pointer value, so the macro takes the address of the local pointer.
    HASH_FIND_PTR(_targets, &target, element);
    return element;
}

void ActionManager::deleteElement(Element* element)
{
    HASH_DEL(_targets, element);
    Node* target = element->target;
    delete element;
    // Last: the target's destruction may call back into the manager.
    target->release();
}

void ActionManager::addAction(Action* action, Node* target, bool paused)
{
    if (!action || !target)
        return;

    // Only the first action for a target creates the entry and retains the target; later ones join
    // its list.
    Element* element = findElement(target);
    if (!element) {
        element = new Element;
        element->paused = paused;
        target->retain();
        element->target = target;
        element->actions.reserve(kActionCapacity);
        HASH_ADD_PTR(_targets, target, element);
    }

    element->actions.pushBack(action);
    action->startWithTarget(target);
}

void ActionManager::removeActionAtIndex(size_t index, Element* element)
{
    Action* action = element->actions.at(index);
    // Retained at most once; update releases that single reference after the step returns.
    if (action == element->currentAction && !element->currentActionSalvaged) {
        // Kept alive until update is done with it.
        action->retain();
        element->currentActionSalvaged = true;
    }

    element->actions.erase(index);
    // Keeps update on track: stepping index 2 and erasing index 1 leaves actionIndex 1, and the
    // loop's increment then reaches the action that followed.
    if (element->actionIndex >= static_cast<int>(index))
        element->actionIndex -= 1;

    if (element->actions.empty()) {
        // update is still on this entry, so it deletes the entry after its turn instead.
        if (element == _currentTarget)
            _currentTargetSalvaged = true;
        else
            deleteElement(element);
    }
}

void ActionManager::removeAction(Action* action)
{
    if (!action)
        return;
    // Found through the action's owning target; an action without an entry or absent from the list
    // is ignored.
    Element* element = findElement(action->getOwningTarget());
    if (!element)
        return;
    const ptrdiff_t index = element->actions.getIndex(action);
    if (index >= 0)
        removeActionAtIndex(static_cast<size_t>(index), element);
}

void ActionManager::removeActionByTag(int tag, Node* target)
{
    Element* element = findElement(target);
    if (!element)
        return;
    for (size_t i = 0; i < element->actions.size(); ++i) {
        Action* action = element->actions.at(i);
        // A tagged action also has to report this target as its owner to match.
        if (action->getTag() == tag && action->getOwningTarget() == target) {
            removeActionAtIndex(i, element);
            return;
        }
    }
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const
{
    Element* element = findElement(target);
    if (!element)
        return nullptr;
    for (Action* action : element->actions) {
        if (action->getTag() == tag)
            return action;
    }
    return nullptr;
}

void ActionManager::removeAllActionsFromTarget(Node* target)
{
    if (!target)
        return;
    Element* element = findElement(target);
    if (!element)
        return;

    Action* current = element->currentAction;
    // Kept alive only if still listed and not already retained.
    if (current && !element->currentActionSalvaged && element->actions.contains(current)) {
        current->retain();
        element->currentActionSalvaged = true;
    }

    // Detach the actions before releasing them so that nothing their
    // destruction sets off sees a half-emptied element.
    Vector<Action*> doomed = std::move(element->actions);
    element->actions = Vector<Action*>();
    if (element == _currentTarget)
        _currentTargetSalvaged = true;
    else
        deleteElement(element);
    while (!doomed.empty())
        doomed.popBack();
}

void ActionManager::removeAllActions()
{
    Element* element = nullptr;
    Element* next = nullptr;
    HASH_ITER(hh, _targets, element, next)
    {
        // HASH_ITER saves the next entry first, so deleting the current one inside the loop is
        // allowed.
        removeAllActionsFromTarget(element->target);
    }
}

void ActionManager::pauseTarget(Node* target)
{
    if (Element* element = findElement(target))
        element->paused = true;
}

void ActionManager::resumeTarget(Node* target)
{
    if (Element* element = findElement(target))
        element->paused = false;
}

void ActionManager::update(float dt)
{
    for (Element* element = _targets; element;) {
        _currentTarget = element;
        _currentTargetSalvaged = false;

        if (!element->paused) {
            // The bound is re-read each pass, so removals or additions during a step change how
            // far the loop runs.
            for (element->actionIndex = 0; element->actionIndex < static_cast<int>(element->actions.size());
                 ++element->actionIndex) {
                element->currentAction = element->actions.at(static_cast<size_t>(element->actionIndex));
                if (!element->currentAction)
                    continue;
                element->currentActionSalvaged = false;

                element->currentAction->step(dt);

                if (element->currentActionSalvaged) {
                    // Removed during its step: drop the reference the removal kept.
                    element->currentAction->release();
                } else if (element->currentAction->isDone()) {
                    element->currentAction->stop();
                    Action* action = element->currentAction;
                    // Cleared first so removeActionAtIndex does not treat it as in flight and
                    // retain it.
                    element->currentAction = nullptr;
                    removeAction(action);
                }
                element->currentAction = nullptr;
            }
        }

        Element* next = static_cast<Element*>(element->hh.next);
        // Only an entry that was flagged and is still empty is deleted; one that gained actions
        // again is kept.
        if (_currentTargetSalvaged && element->actions.empty())
            deleteElement(element);
        element = next;
    }
    _currentTarget = nullptr;
}

} // namespace engine
