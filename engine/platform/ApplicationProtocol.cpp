/*
 * Supplies the protocol's out-of-line defaults: teardown destroys the pool manager, and GL context
 * attributes do nothing.
 */
#include "engine/platform/ApplicationProtocol.h"

#include "engine/base/PoolManager.h"

namespace engine {

ApplicationProtocol::~ApplicationProtocol()
{
    PoolManager::destroyInstance();
}

void ApplicationProtocol::initGLContextAttrs()
{
}

} // namespace engine
