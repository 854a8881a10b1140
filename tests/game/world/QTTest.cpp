#include "game/world/QT.h"

#include "tests/game/model/ObjectModelFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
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
                    PrototypeRecord("Object", 21, "Fence").Set("size", "0 4900 10"),
                    PrototypeRecord("Object", 22, "Block").Set("size", "4096 4096 10"),
                    PrototypeRecord("Object", 23, "Wall").Set("size", "8192 0 10"),
                    PrototypeRecord("Object", 24, "Post").Set("size", "0 0 10")});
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

// The node-by-node search that the quadtree's answers are held to: a child
// that holds the box is searched (and passed over when nothing in it is
// found), the first child the box only overlaps keeps it in the parent.
int ReferenceLocate(const QTNode& node, const QTRect& box, const QTNode*& found)
{
    if (node.IsLeaf()) {
        found = &node;
        return QT::kFound;
    }
    for (int child = 0; child < 4; ++child) {
        const QTNode& quadrant = *node.GetChild(child);
        if (QTNode::Contains(quadrant.GetRect(), box)) {
            if (ReferenceLocate(quadrant, box, found) == QT::kFound)
                return QT::kFound;
        } else if (QTNode::Overlaps(box, quadrant.GetRect())) {
            found = &node;
            return QT::kFound;
        }
    }
    return QT::kNoOverlap;
}

// Every node's objects, in the order of the nodes.
void CollectNodes(const QTNode& node, std::vector<std::vector<Object*>>& out)
{
    out.push_back(node.GetObjects());
    for (int child = 0; child < 4 && !node.IsLeaf(); ++child)
        CollectNodes(*node.GetChild(child), out);
}

// The objects of every node, the root first.
std::vector<std::vector<Object*>> Nodes(const QT& tree)
{
    std::vector<std::vector<Object*>> nodes;
    CollectNodes(tree.GetRoot(), nodes);
    return nodes;
}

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

TEST_F(QTTest, BoxesGoWhereTheNodeByNodeSearchPutsThem)
{
    // Boxes of area and of none, on and beside the boundaries of several
    // levels, inside and across the root's edges.
    const std::vector<float> bases{-65536.0f, -32768.0f, -4096.0f, 0.0f, 2048.0f, 4096.0f, 6144.0f, 65536.0f};
    const std::vector<float> offsets{-50.0f, 0.0f, 2.0f, 50.0f};
    std::vector<float> coordinates;
    for (float base : bases) {
        for (float offset : offsets)
            coordinates.push_back(base + offset);
    }
    const QTRect root = tree.GetRoot().GetRect();
    int found = 0;
    int refused = 0;
    for (int32_t prototype : {20, 21, 22, 23, 24}) {
        for (float x : coordinates) {
            for (float y : coordinates) {
                Object* object = At(prototype, x, y);
                const QTRect box = ObjectBox(object);
                const QTNode* expected = nullptr;
                int result = QT::kNoOverlap;
                if (QTNode::Contains(root, box))
                    result = ReferenceLocate(tree.GetRoot(), box, expected);
                else if (QTNode::Overlaps(box, root))
                    result = QT::kOverlap;
                const std::string raised = Raised([&] { tree.Add(object); });
                if (result == QT::kFound) {
                    ++found;
                    EXPECT_EQ(raised, "") << box.x1 << " " << box.y1 << " " << box.x2 << " " << box.y2;
                    EXPECT_EQ(tree.FindHolder(object), expected)
                        << box.x1 << " " << box.y1 << " " << box.x2 << " " << box.y2;
                } else {
                    ++refused;
                    EXPECT_EQ(raised.rfind("QT::Add collideRes = " + std::to_string(result) + ",", 0), 0u)
                        << raised << " for " << box.x1 << " " << box.y1 << " " << box.x2 << " " << box.y2;
                }
            }
        }
    }
    // Both kinds of answer were put to the test.
    EXPECT_GT(found, 1000);
    EXPECT_GT(refused, 100);
}

TEST_F(QTTest, DeferredAddsLeaveTheTreeAsSingleAddsDo)
{
    std::vector<Object*> objects;
    for (int i = 0; i < 300; ++i) {
        const float x = static_cast<float>((i * 7919) % 120000 - 60000);
        const float y = static_cast<float>((i * 104729) % 120000 - 60000);
        objects.push_back(At(i % 7 == 0 ? 22 : 20, x, y));
    }
    objects.push_back(At(20, 0.0f, 0.0f)); // the root's
    QT deferred;
    // One object is in its node before, and is added again.
    tree.Add(objects[5]);
    deferred.Add(objects[5]);

    deferred.BeginDeferredAdds(objects.size());
    // From the last object back, and every third one twice.
    for (size_t i = objects.size(); i-- > 0;) {
        tree.Add(objects[i]);
        deferred.Add(objects[i]);
        if (i % 3 == 0)
            deferred.Add(objects[i]);
        if (i == 150) {
            // A reader in between sees every add so far, once each.
            EXPECT_NE(deferred.FindHolder(objects[200]), nullptr);
            std::vector<Object*> found;
            deferred.Query({-65536.0f, -65536.0f, 0.0f}, {65536.0f, 65536.0f, 0.0f}, found);
            EXPECT_EQ(found.size(), objects.size() - 150 + 1);
        }
    }
    // A box no node holds is refused at once, as without deferring.
    Object* outside = At(20, 65500.0f, 0.0f);
    EXPECT_EQ(Raised([&] { deferred.Add(outside); }), "QT::Add collideRes = 1, size 65450 -50 65550 50, rObj.prot 20");
    deferred.EndDeferredAdds();

    EXPECT_EQ(Nodes(deferred), Nodes(tree));
    EXPECT_EQ(deferred.FindHolder(objects.back()), &deferred.GetRoot());
    // The nodes still find and remove their objects.
    deferred.Del(objects[42]);
    EXPECT_EQ(deferred.FindHolder(objects[42]), nullptr);
    deferred.Move(objects[43], 1000.0f, 1000.0f);
    objects[43]->StorePosition({1000.0f, 1000.0f, 0.0f});
    EXPECT_NE(deferred.FindHolder(objects[43]), nullptr);
}

TEST_F(QTTest, DeferredAddsInRisingRunsEndSortedInTheirNodes)
{
    // A load's objects arrive in a few runs, each rising in address, whose
    // address ranges interleave: here the objects at even and at odd places
    // of the address order, and the first ones again.
    std::vector<Object*> objects;
    for (int i = 0; i < 400; ++i)
        objects.push_back(At(20, static_cast<float>((i * 37) % 5000), static_cast<float>((i * 53) % 5000)));
    std::sort(objects.begin(), objects.end());
    std::vector<Object*> order;
    for (size_t start : {0, 1})
        for (size_t i = start; i < objects.size(); i += 2)
            order.push_back(objects[i]);
    order.insert(order.end(), objects.begin(), objects.begin() + 20);

    QT deferred;
    deferred.BeginDeferredAdds(order.size());
    for (Object* object : order) {
        tree.Add(object);
        deferred.Add(object);
    }
    deferred.EndDeferredAdds();
    const std::vector<std::vector<Object*>> actual = Nodes(deferred);
    EXPECT_EQ(actual, Nodes(tree));
    size_t held = 0;
    for (const std::vector<Object*>& node : actual) {
        EXPECT_TRUE(std::is_sorted(node.begin(), node.end()));
        held += node.size();
    }
    EXPECT_EQ(held, objects.size());
}

} // namespace
