/*
 * Owns one splash, created on first request, that pins the director's frame interval at 1/24 s and
 * gives the saved interval back when it is destroyed. The hold and the release are each guarded by
 * a flag, so a repeated call does nothing.
 */
#include "game/app/LoadingSplashStandIn.h"

#include "engine/base/Director.h"

namespace {

constexpr float kLoadingFrameInterval = 1.0f / 24.0f;

LoadingSplash* s_splash = nullptr;

} // namespace

void LoadingSplash::HoldFrameInterval()
{
    if (_holdsFrameInterval)
        return;
    engine::Director* director = engine::Director::getInstance();
    _savedFrameInterval = director->getAnimationInterval();
    director->setAnimationInterval(kLoadingFrameInterval);
    _holdsFrameInterval = true;
}

void LoadingSplash::ReleaseFrameInterval()
{
    if (!_holdsFrameInterval)
        return;
    // Cleared before the director check, so the hold ends even when no director is left to
    // restore.
    _holdsFrameInterval = false;
    // At exit the director may be gone already; none is made for this.
    if (engine::Director* director = engine::Director::getInstanceIfExists())
        director->setAnimationInterval(_savedFrameInterval);
}

LoadingSplash* GetLoadingSplash()
{
    if (!s_splash) {
        s_splash = new LoadingSplash;
        s_splash->HoldFrameInterval();
    }
    return s_splash;
}

void DestroyLoadingSplash()
{
    if (!s_splash)
        return;
    s_splash->ReleaseFrameInterval();
    delete s_splash;
    s_splash = nullptr;
}
