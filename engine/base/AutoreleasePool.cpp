#include "engine/base/AutoreleasePool.h"

#include "engine/base/PoolManager.h"
#include "engine/base/Ref.h"

#include <algorithm>

namespace engine {

namespace {
constexpr size_t kReservedObjects = 150;
}

AutoreleasePool::AutoreleasePool(const std::string& name)
    : _name(name)
{
    _managedObjects.reserve(kReservedObjects);
    PoolManager::getInstance()->push(this);
}

AutoreleasePool::~AutoreleasePool()
{
    clear();
    PoolManager::getInstance()->pop(this);
}

void AutoreleasePool::addObject(Ref* object)
{
    _managedObjects.push_back(object);
}

void AutoreleasePool::clear()
{
    // Objects autoreleased by the destructors run below land in the fresh
    // array and live until the next clear.
    std::vector<Ref*> releasing;
    releasing.swap(_managedObjects);
    for (Ref* object : releasing)
        object->release();
}

bool AutoreleasePool::contains(const Ref* object) const
{
    return std::find(_managedObjects.begin(), _managedObjects.end(), object) != _managedObjects.end();
}

} // namespace engine
