#pragma once

#include "engine/base/Director.h"

namespace engine {

// The director that runs the frames: the application's loop calls mainLoop
// on the grid of the animation interval.
class DisplayLinkDirector : public Director {
public:
    ~DisplayLinkDirector() override;

    // Stores the interval; a running animation restarts so the application
    // gets the new interval at once.
    void setAnimationInterval(float interval) override;
    void stopAnimation() override;
    // The next frame's delta time is 0.
    void startAnimation() override;
    // Purges or restarts when asked, else draws one frame and empties the
    // autorelease pool. A stopped director does nothing.
    void mainLoop() override;

    // True while the animation is stopped.
    bool isInvalid() const { return _invalid; }

protected:
    friend class Director;
    DisplayLinkDirector();

    bool _invalid = false;
};

} // namespace engine
