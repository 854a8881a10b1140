/*
 * Keeps the stack of autorelease pools as a lazily created singleton. Pools register themselves on
 * construction and unregister on destruction through push and pop, which must happen in last-in,
 * first-out order.
 */
#include "engine/base/PoolManager.h"

#include "engine/base/AutoreleasePool.h"

#include <cassert>

namespace engine {

namespace {
PoolManager* s_singleInstance = nullptr;
constexpr size_t kReservedPools = 10;
}

PoolManager* PoolManager::getInstance()
{
    if (!s_singleInstance) {
        // Stored before the first pool exists: its constructor pushes itself here.
        s_singleInstance = new PoolManager();
        new AutoreleasePool("engine autorelease pool");
    }
    return s_singleInstance;
}

void PoolManager::destroyInstance()
{
    delete s_singleInstance;
    s_singleInstance = nullptr;
}

PoolManager::PoolManager()
{
    _releasePoolStack.reserve(kReservedPools);
}

PoolManager::~PoolManager()
{
    // This loop ends only because each pool's destructor pops itself; deleting from the back keeps
    // the order that pop asserts.
    while (!_releasePoolStack.empty())
        delete _releasePoolStack.back(); // its destructor pops it
}

AutoreleasePool* PoolManager::getCurrentPool() const
{
    // back() needs a non-empty stack; getInstance creates the first pool, so the stack is not
    // empty when reached through it.
    return _releasePoolStack.back();
}

void PoolManager::push(AutoreleasePool* pool)
{
    _releasePoolStack.push_back(pool);
}

void PoolManager::pop(AutoreleasePool* pool)
{
    assert(!_releasePoolStack.empty() && _releasePoolStack.back() == pool
           && "pools must be destroyed in the reverse order of their creation");
    (void)pool;
    _releasePoolStack.pop_back();
}

} // namespace engine
