/*
 * Checks that engine::Vector retains an object once per entry it gains and releases it once per
 * entry it loses, through insert, replace, erase, copy, clear and its own destruction. Item counts
 * destructions and Ordered records the order in which they happen.
 */
#include "engine/base/Vector.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {
struct Item : Ref {
    explicit Item(int* destroyed)
        : destroyed(destroyed)
    {
    }
    ~Item() override { ++*destroyed; }
    int* destroyed;
};
} // namespace

TEST(Vector, HoldsOneReferencePerEntry)
{
    int destroyed = 0;
    auto* a = new Item(&destroyed);
    auto* b = new Item(&destroyed);
    {
        Vector<Item*> v;
        v.pushBack(a);
        v.pushBack(a);
        v.insert(0, b);
        // a counts 3: its creation plus two entries.
        EXPECT_EQ(a->getReferenceCount(), 3u);
        // Inserting b at index 0 moved a's first entry to index 1.
        EXPECT_EQ(v.getIndex(a), 1);

        v.replace(1, b); // the replaced object is released first
        EXPECT_EQ(a->getReferenceCount(), 2u);
        EXPECT_EQ(b->getReferenceCount(), 3u);

        v.eraseObject(a);
        EXPECT_EQ(a->getReferenceCount(), 1u);
        EXPECT_FALSE(v.contains(a));

        Vector<Item*> copy = v;
        // b had 3, its creation and two entries, and the copy's two entries add 2 more.
        EXPECT_EQ(b->getReferenceCount(), 5u);
    }
    EXPECT_EQ(a->getReferenceCount(), 1u);
    EXPECT_EQ(b->getReferenceCount(), 1u);
    a->release();
    b->release();
    EXPECT_EQ(destroyed, 2);
}

TEST(Vector, ClearReleasesFromFirstToLast)
{
    std::vector<int> order;
    struct Ordered : Ref {
        Ordered(std::vector<int>* order, int id)
            : order(order)
            , id(id)
        {
        }
        ~Ordered() override { order->push_back(id); }
        std::vector<int>* order;
        int id;
    };
    Vector<Ordered*> v;
    for (int i = 0; i < 3; ++i) {
        auto* o = new Ordered(&order, i);
        v.pushBack(o);
        // Dropping the creation reference leaves the vector holding the only one, so clear
        // destroys each object.
        o->release();
    }
    v.clear();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(v.empty());
}
