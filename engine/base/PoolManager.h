#pragma once

#include <vector>

namespace engine {

class AutoreleasePool;

// The stack of autorelease pools. The manager creates the one pool the
// program uses ("engine autorelease pool") on first use.
class PoolManager {
public:
    static PoolManager* getInstance();
    static void destroyInstance();

    AutoreleasePool* getCurrentPool() const;

private:
    friend class AutoreleasePool;

    PoolManager();
    ~PoolManager();

    void push(AutoreleasePool* pool);
    void pop(AutoreleasePool* pool);

    std::vector<AutoreleasePool*> _releasePoolStack;
};

} // namespace engine
