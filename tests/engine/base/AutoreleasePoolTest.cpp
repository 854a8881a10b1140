/*
 * Tests the autorelease pool stack kept by PoolManager, using Probe to count destructions through
 * an int the caller owns. Probe can also run code from its destructor. pool() reads the manager's
 * current pool on each call, so it follows nested pools and a re-created manager. The tests check
 * destruction counts after clear, after the manager is destroyed, and when a nested pool leaves
 * scope.
 */
#include "engine/base/AutoreleasePool.h"
#include "engine/base/PoolManager.h"
#include "engine/base/Ref.h"

#include <gtest/gtest.h>

#include <functional>

using namespace engine;

namespace {

// Counts its destruction and can run code from its destructor.
class Probe : public Ref {
public:
    // destroyed must outlive the probe, since the destructor increments it.
    explicit Probe(int* destroyed, std::function<void()> onDestroy = {})
        : _destroyed(destroyed)
        , _onDestroy(std::move(onDestroy))
    {
    }
    ~Probe() override
    {
        ++*_destroyed;
        if (_onDestroy)
            _onDestroy();
    }

private:
    int* _destroyed;
    std::function<void()> _onDestroy;
};

AutoreleasePool* pool()
{
    return PoolManager::getInstance()->getCurrentPool();
}

} // namespace

TEST(AutoreleasePool, FirstPoolIsCreatedWithTheManager)
{
    EXPECT_EQ(pool()->getName(), "engine autorelease pool");
    EXPECT_EQ(pool()->size(), 0u);
}

// The count is 2 after retain, and the two pool entries mean two releases at clear, bringing it to
// zero.
TEST(AutoreleasePool, ObjectAutoreleasedTwiceWithCountTwoDiesAtClear)
{
    int destroyed = 0;
    auto* p = new Probe(&destroyed);
    p->retain();
    p->autorelease();
    p->autorelease();
    EXPECT_EQ(p->getReferenceCount(), 2u);
    pool()->clear();
    EXPECT_EQ(destroyed, 1);
}

// After clear only the explicit retain is left, so the final release destroys the object.
TEST(AutoreleasePool, RetainedObjectSurvivesClearWithCountOne)
{
    int destroyed = 0;
    auto* p = new Probe(&destroyed);
    p->autorelease();
    p->retain();
    pool()->clear();
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(p->getReferenceCount(), 1u);
    p->release();
    EXPECT_EQ(destroyed, 1);
}

TEST(AutoreleasePool, ObjectAutoreleasedFromDestructorSurvivesOneClear)
{
    int firstDestroyed = 0;
    int secondDestroyed = 0;
    auto* second = new Probe(&secondDestroyed);
    // first's destructor autoreleases second while clear is running; the test expects second to
    // wait for the next clear rather than be released in the same pass.
    auto* first = new Probe(&firstDestroyed, [second] { second->autorelease(); });
    first->autorelease();

    pool()->clear();
    EXPECT_EQ(firstDestroyed, 1);
    EXPECT_EQ(secondDestroyed, 0);
    EXPECT_TRUE(pool()->contains(second));

    pool()->clear();
    EXPECT_EQ(secondDestroyed, 1);
}

TEST(AutoreleasePool, DestroyingTheManagerReleasesPendingObjects)
{
    int destroyed = 0;
    (new Probe(&destroyed))->autorelease();
    (new Probe(&destroyed))->autorelease();
    PoolManager::destroyInstance();
    EXPECT_EQ(destroyed, 2);
}

TEST(AutoreleasePool, NestedPoolBecomesCurrentUntilDestroyed)
{
    AutoreleasePool* outer = pool();
    int destroyed = 0;
    {
        // Constructing a pool makes it current; leaving scope releases its object and restores
        // outer, which never saw the object.
        AutoreleasePool inner("inner");
        EXPECT_EQ(pool(), &inner);
        (new Probe(&destroyed))->autorelease();
        EXPECT_EQ(outer->size(), 0u);
    }
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(pool(), outer);
}
