#pragma once

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"
#include "engine/base/PoolManager.h"

namespace engine::testing {

// Purges the director while the test's locals still live.
struct PurgeAtExit {
    ~PurgeAtExit()
    {
        if (Director* d = Director::getInstanceIfExists()) {
            d->end();
            d->mainLoop();
        }
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
};

} // namespace engine::testing
