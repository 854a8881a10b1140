#include "game/world/QT.h"

#include "tests/game/model/ObjectModelFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using object_model_testing::ObjectModelTest;

// Objects of a given size, placed by hand in a quadtree of their own.
class QTTest : public ObjectModelTest {
protected:
    QTTest()
    {
        AddRecords({PrototypeRecord("Object", 20, "Crate").Set("size", "100 100 10"),
                    PrototypeRecord("Object", 21, "Fence").Set("size", "0 4900 10")});
    }

    Object* At(int32_t prototypeId, float x, float y)
    {
        Object* object = Create<Object>(GetPrototypeById(prototypeId));
        object->StorePosition({x, y, 0.0f});
        return object;
    }

    std::string Raised(const std::function<void()>& action)
    {
        try {
            action();
        } catch (const QTError& error) {
            return error.what();
        }
        return "";
    }

    std::vector<Object*> Query(float x1, float y1, float x2, float y2)
    {
        std::vector<Object*> found;
        tree.Query({x1, y1, 0.0f}, {x2, y2, 0.0f}, found);
        return found;
    }

    QT tree;
};

TEST_F(QTTest, AllNodesAreBuiltUpFrontWithLeavesOf4096Units)
{
    EXPECT_EQ(tree.GetRoot().CountNodes(), 1365u);
    const QTNode* node = &tree.GetRoot();
    while (!node->IsLeaf())
        node = node->GetChild(1);
    EXPECT_EQ(node->GetRect().x2 - node->GetRect().x1, 4096);
    EXPECT_EQ(node->GetRect().x2, 65536);
    EXPECT_EQ(node->GetRect().y2, 65536);
    // Children: upper left, upper right, lower right, lower left.
    const QTRect lowerLeft = tree.GetRoot().GetQuadrant(3);
    EXPECT_EQ(lowerLeft.x1, -65536);
    EXPECT_EQ(lowerLeft.y2, 0);
    const QTRect upperLeft = tree.GetRoot().GetQuadrant(0);
    EXPECT_EQ(upperLeft.y1, 0);
    EXPECT_EQ(upperLeft.x2, 0);
}

TEST_F(QTTest, ABoxGoesToTheDeepestNodeThatContainsIt)
{
    Object* leaf = At(20, 1000.0f, 1000.0f);
    Object* crossing = At(20, 10.0f, 30000.0f);
    Object* crossingY = At(20, 30000.0f, -10.0f);
    tree.Add(leaf);
    tree.Add(crossing);
    tree.Add(crossingY);
    tree.Add(leaf);
    EXPECT_EQ(tree.FindHolder(leaf)->GetRect().x2 - tree.FindHolder(leaf)->GetRect().x1, 4096);
    EXPECT_EQ(tree.FindHolder(leaf)->GetObjects().size(), 1u); // added twice, kept once
    EXPECT_EQ(tree.FindHolder(crossing), &tree.GetRoot());    // crosses x = 0
    EXPECT_EQ(tree.FindHolder(crossingY), &tree.GetRoot());   // crosses y = 0

    // Straddling a boundary one level down: the parent holds it.
    Object* straddling = At(20, -32768.0f, -10000.0f);
    tree.Add(straddling);
    EXPECT_EQ(tree.FindHolder(straddling), tree.GetRoot().GetChild(3));
}

TEST_F(QTTest, BoxesNoNodeHoldsRaiseTheirTexts)
{
    Object* outside = At(20, 65500.0f, 0.0f);
    EXPECT_EQ(Raised([&] { tree.Add(outside); }), "QT::Add collideRes = 1, size 65450 -50 65550 50, rObj.prot 20");
    Object* far = At(20, 70000.0f, 0.0f);
    EXPECT_EQ(Raised([&] { tree.Add(far); }), "QT::Add collideRes = 0, size 69950 -50 70050 50, rObj.prot 20");
    // A box of no width on a child boundary that also crosses the boundary
    // of the other axis: no child overlaps it, and its parent's children
    // contain it only on one axis.
    Object* onBoundary = At(21, 4096.0f, 2550.0f);
    EXPECT_EQ(Raised([&] { tree.Add(onBoundary); }), "QT::Add collideRes = 0, size 4096 100 4096 5000, rObj.prot 21");
    EXPECT_EQ(Query(-65536.0f, -65536.0f, 65536.0f, 65536.0f).size(), 0u);

    Object* never = At(20, 100.0f, 100.0f);
    EXPECT_EQ(Raised([&] { tree.Del(never); }), "\nQTNode::EraseOnDel()  Crate");
    EXPECT_EQ(Raised([&] { tree.Del(outside); }), "QT::Del collideRes = 1, size 65450 -50 65550 50, rObj.prot 20");
}

TEST_F(QTTest, MovesGoFromTheNodeOfTheCurrentBoxToTheNodeOfTheNewOne)
{
    Object* crate = At(20, 1000.0f, 1000.0f);
    tree.Add(crate);
    tree.Move(crate, 3000.0f, 1000.0f); // same leaf: nothing to do
    EXPECT_NE(tree.FindHolder(crate), nullptr);

    tree.Move(crate, -1000.0f, 1000.0f);
    crate->StorePosition({-1000.0f, 1000.0f, 0.0f});
    EXPECT_EQ(tree.FindHolder(crate)->GetRect().x2, 0);
    EXPECT_EQ(Query(-1100.0f, 900.0f, -900.0f, 1100.0f), std::vector<Object*>{crate});

    EXPECT_EQ(Raised([&] { tree.Move(crate, 65500.0f, 0.0f); }),
              "QT::Move2 collideRes = 1, size 65450 -50 65550 50, rObj.prot 20");
    Object* never = At(20, 5000.0f, 5000.0f);
    EXPECT_EQ(Raised([&] { tree.Move(never, 100.0f, 100.0f); }),
              "\nQTNode::EraseOnMove()  Crate  pNode1 size 4096 4096 8192 8192 rObj.prot 20  from 5000 5000   to 100 100");
    Object* outside = At(20, 65500.0f, 0.0f);
    EXPECT_EQ(Raised([&] { tree.Move(outside, 0.0f, 0.0f); }),
              "QT::Move1 collideRes = 1, size 65450 -50 65550 50, rObj.prot 20");
    // The failed moves changed nothing.
    EXPECT_EQ(tree.FindHolder(crate)->GetRect().x2, 0);

    tree.Del(crate);
    EXPECT_EQ(tree.FindHolder(crate), nullptr);
}

TEST_F(QTTest, QueriesOverlapStrictly)
{
    Object* crate = At(20, 1000.0f, 1000.0f); // box 950..1050
    Object* other = At(20, -20000.0f, 40000.0f);
    tree.Add(crate);
    tree.Add(other);
    EXPECT_TRUE(Query(1050.0f, 900.0f, 1200.0f, 1100.0f).empty()); // touches the right edge only
    EXPECT_TRUE(Query(800.0f, 800.0f, 950.0f, 950.0f).empty());    // touches a corner
    // 1049.9 truncates to 1049, inside the box.
    EXPECT_EQ(Query(1049.9f, 900.0f, 1200.0f, 1100.0f), std::vector<Object*>{crate});
    // The lower corner takes the smaller value of each axis.
    EXPECT_EQ(Query(1200.0f, 1100.0f, 1000.0f, 1000.0f), std::vector<Object*>{crate});
    const std::vector<Object*> all = Query(-65536.0f, -65536.0f, 65536.0f, 65536.0f);
    EXPECT_EQ(all.size(), 2u);
}

} // namespace
