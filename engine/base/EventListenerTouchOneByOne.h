#pragma once

#include "engine/base/EventListener.h"

#include <vector>

namespace engine {

class Touch;

// Sees touches one at a time. A touch reaches moved, ended and cancelled
// only when onTouchBegan claimed it; a swallowing listener keeps a claimed
// touch from every later listener.
class EventListenerTouchOneByOne : public EventListener {
public:
    static const std::string LISTENER_ID;

    static EventListenerTouchOneByOne* create();

    ~EventListenerTouchOneByOne() override;

    void setSwallowTouches(bool needSwallow) { _needSwallow = needSwallow; }
    bool isSwallowTouches() const { return _needSwallow; }

    // True when onTouchBegan is set.
    bool checkAvailable() override;
    // Copies the claimed touches and the swallow flag too.
    EventListenerTouchOneByOne* clone() override;

    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

    // The touches this listener claimed and that have not ended yet.
    std::vector<Touch*>& getClaimedTouches() { return _claimedTouches; }
    const std::vector<Touch*>& getClaimedTouches() const { return _claimedTouches; }

protected:
    EventListenerTouchOneByOne();
    bool init();

    std::vector<Touch*> _claimedTouches;
    bool _needSwallow = false;
};

} // namespace engine
