/*
 * Runs the director frame by frame. startAnimation and stopAnimation only switch _invalid.
 * mainLoop, called by the application's loop, does one of three things: it purges the director, it
 * restarts it, or it draws one frame while the animation runs. end() and restart() only set flags,
 * so their work happens at the start of the next loop call, between frames.
 */
#include "engine/base/DisplayLinkDirector.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/base/PoolManager.h"
#include "engine/platform/Application.h"
#include "engine/platform/GLView.h"

namespace engine {

DisplayLinkDirector::DisplayLinkDirector() = default;

DisplayLinkDirector::~DisplayLinkDirector() = default;

void DisplayLinkDirector::startAnimation()
{
    // A fresh clock reading plus a zero next delta keep the time spent stopped out of the first
    // frame's delta.
    _lastUpdate = readTimeOfDay();
    _invalid = false;
    // Tests run the director without an application.
    if (Application* application = Application::getInstance())
        application->setAnimationInterval(_animationInterval);
    _nextDeltaTimeZero = true;
}

void DisplayLinkDirector::stopAnimation()
{
    _invalid = true;
}

void DisplayLinkDirector::setAnimationInterval(float interval)
{
    _animationInterval = interval;
    // A stopped director only stores the interval; startAnimation hands it to the application
    // later.
    if (!_invalid) {
        stopAnimation();
        startAnimation();
    }
}

void DisplayLinkDirector::mainLoop()
{
    if (_purgeDirectorInNextLoop) {
        _purgeDirectorInNextLoop = false;
        // reset runs first, while the view still exists.
        reset();
        if (_openGLView) {
            // The view drops its own reference in end().
            _openGLView->end();
            _openGLView = nullptr;
        }
        release();
    } else if (_restartDirectorInNextLoop) {
        _restartDirectorInNextLoop = false;
        restartDirector();
    } else if (!_invalid) {
        drawScene();
        // Objects autoreleased during the frame are freed here, once per drawn frame.
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
}

} // namespace engine
