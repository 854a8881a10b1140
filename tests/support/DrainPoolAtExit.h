#pragma once

#include "engine/base/AutoreleasePool.h"
#include "engine/base/PoolManager.h"

namespace engine::testing {

// Empties the autorelease pool when the test's locals go, so objects die
// before anything they write to.
struct DrainPoolAtExit {
    ~DrainPoolAtExit() { PoolManager::getInstance()->getCurrentPool()->clear(); }
};

} // namespace engine::testing
