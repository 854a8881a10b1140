#pragma once

#include "engine/base/Clonable.h"
#include "engine/base/Ref.h"

#include <string>

namespace engine {

class Node;

// A timed change of a node's properties, run by the action manager.
class Action : public Ref, public Clonable {
public:
    static constexpr int INVALID_TAG = -1;

    ~Action() override;

    // "<Action | Tag = %d" (no closing bracket).
    virtual std::string description() const;
    Action* clone() const override = 0;
    // Null when the action cannot run backwards.
    virtual Action* reverse() const;
    virtual bool isDone() const;
    virtual void startWithTarget(Node* target);
    // Forgets the target; the owning target stays.
    virtual void stop();
    // Called once per frame with the frame's time in seconds.
    virtual void step(float dt);
    // Progress from 0 to 1.
    virtual void update(float time);

    Node* getTarget() const { return _target; }
    // The node the action was started on; stays after stop.
    Node* getOwningTarget() const { return _owningTarget; }
    int getTag() const { return _tag; }
    void setTag(int tag) { _tag = tag; }

protected:
    Action();

    Node* _owningTarget = nullptr; // not retained
    Node* _target = nullptr;       // not retained; null when stopped
    int _tag = INVALID_TAG;
};

} // namespace engine
