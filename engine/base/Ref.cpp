/*
 * Implements the intrusive count: release deletes at zero and autorelease defers one release to
 * the current pool.
 */
#include "engine/base/Ref.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/base/PoolManager.h"

#include <cassert>

namespace engine {

Ref::Ref() = default;

Ref::~Ref() = default;

void Ref::retain()
{
    ++_referenceCount;
}

void Ref::release()
{
    assert(_referenceCount > 0 && "release of an object whose count is already 0");
    --_referenceCount;
    if (_referenceCount == 0)
        delete this;
}

Ref* Ref::autorelease()
{
    // Creates the pool manager and its first pool on first use.
    PoolManager::getInstance()->getCurrentPool()->addObject(this);
    return this;
}

} // namespace engine
