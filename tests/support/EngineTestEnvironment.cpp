#include "tests/support/EngineTestEnvironment.h"

#include "engine/2d/AnimationCache.h"
#include "engine/2d/FontFNT.h"
#include "engine/2d/FontFreeType.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/AsyncTaskPool.h"
#include "engine/base/Clock.h"
#include "engine/base/Configuration.h"
#include "engine/base/Director.h"
#include "engine/base/IMEDispatcher.h"
#include "engine/base/PoolManager.h"
#include "engine/base/UserDefault.h"
#include "engine/platform/FileUtils.h"
#include "engine/renderer/DrawPrimitives.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/GLProgramStateCache.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/RenderState.h"
#include "engine/renderer/SpriteFrameCache.h"
#include "engine/renderer/Texture2D.h"

namespace engine::testing {

void resetEngineSingletons()
{
    IMEDispatcher::destroyInstance();
    // The purge of a director's last main loop: scenes exited, services
    // torn down, view ended, director destroyed.
    if (Director* director = Director::getInstanceIfExists()) {
        director->end();
        director->mainLoop();
    }
    experimental::AudioEngine::end();
    AsyncTaskPool::destroyInstance();
    // The director's reset tears these down; without a director they may
    // still be alive.
    DrawPrimitives::free();
    AnimationCache::destroyInstance();
    SpriteFrameCache::destroyInstance();
    GLProgramCache::destroyInstance();
    GLProgramStateCache::destroyInstance();
    GL::invalidateStateCache();
    safeRelease(RenderState::StateBlock::defaultState);
    FontFNT::purgeCachedData();
    FontFreeType::shutdownFreeType();
    UserDefault::destroyInstance();
    FileUtils::destroyInstance();
    Configuration::destroyInstance();
    // Process-wide settings the director sets from its configuration.
    Texture2D::setDefaultAlphaPixelFormat(PixelFormat::AUTO);
    Image::setPVRImagesHavePremultipliedAlpha(false);
    PoolManager::destroyInstance();
    Clock::setSource(nullptr);
}

} // namespace engine::testing
