#include "tests/support/EngineTestEnvironment.h"

#include "engine/base/Clock.h"
#include "engine/base/IMEDispatcher.h"
#include "engine/base/PoolManager.h"
#include "engine/base/UserDefault.h"
#include "engine/platform/FileUtils.h"

namespace engine::testing {

void resetEngineSingletons()
{
    IMEDispatcher::destroyInstance();
    UserDefault::destroyInstance();
    FileUtils::destroyInstance();
    PoolManager::destroyInstance();
    Clock::setSource(nullptr);
}

} // namespace engine::testing
