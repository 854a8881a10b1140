/*
 * Tests ActivePositionDispatcher, which files objects into per-cell sets of a LayerGrid by
 * category and answers rectangle queries with one Collect method per category. The fixture gives
 * each test its own dispatcher bound to its own layer grid, and its objects carry a stored
 * position but sit in no index until a test calls Add. Tests drive Add, Del and Move and then read
 * the result back through Query. A Move finds the object by the position the object still holds,
 * so a test stores the new position only after the Move. The last test instead uses the dispatcher
 * that the world keeps.
 */
#include "tests/game/model/ObjectModelFixture.h"

#include "game/model/ActivePositionDispatcher.h"
#include "game/model/LayerGrid.h"

#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace object_model_testing;

namespace {

// Prototype ids registered by the fixture: a robot, a deposit, and two actives whose records
// differ only in their flags.
constexpr int32_t kRover = 50;
constexpr int32_t kOre = 51;
constexpr int32_t kCrate = 52;
constexpr int32_t kGate = 53;

// A grid of its own over the default layer grid (200-unit cells from
// -65400), filled with entities that no world index holds.
class ActivePositionDispatcherTest : public ObjectModelTest {
protected:
    // Registers the four prototypes with the model fixture, then binds the dispatcher to the
    // fixture's own layer grid, from which the dispatcher takes its cells.
    ActivePositionDispatcherTest()
    {
        AddRecords({PrototypeRecord("Deposit", kOre, "Ore")});
        AddRobot(PrototypeRecord("Robot", kRover, "Rover"));
        AddActive(PrototypeRecord("Active", kCrate, "Crate").Set("flags", "0x41"));
        AddActive(PrototypeRecord("Active", kGate, "Gate").Set("flags", "0x141"));
        grid.Bind(&layer);
    }

    // The position is only stored on the object, so the dispatcher knows nothing of it until a
    // test calls Add.
    Object* At(int32_t prototype, float x, float y)
    {
        auto* object = Create<Object>(GetPrototypeById(prototype));
        object->StorePosition({x, y, 0.0f});
        return object;
    }

    // Calls one Collect method through a member pointer, so every category runs the same way;
    // Collect appends to the vector, and a fresh vector keeps results from earlier calls out.
    static std::vector<Object*> Query(void (ActivePositionDispatcher::*collect)(float, float, float, float,
                                                                              std::vector<Object*>&) const,
                                      const ActivePositionDispatcher& grid, float x0, float y0, float x1, float y1)
    {
        std::vector<Object*> out;
        (grid.*collect)(x0, y0, x1, y1, out);
        return out;
    }

    // Declared before grid, so layer is built first and destroyed last, and the grid bound to its
    // address never outlives it.
    LayerGrid layer;
    ActivePositionDispatcher grid;
};

using Objects = std::vector<Object*>;

TEST_F(ActivePositionDispatcherTest, AMoveWithinOneCellTouchesNoSet)
{
    // With 200-unit cells from -65400, x=10 falls in column 327 ((10+65400)/200 = 327.05), and
    // x=60 falls there too (327.3).
    Object* robot = At(kRover, 10.0f, 10.0f);
    // Not in the grid at all: any set operation would fail to find it.
    engine::testing::LogCapture log;
    // The source and target cells are the same, so Move returns true without searching any set; an
    // object that was never added therefore logs nothing and creates no cell.
    EXPECT_TRUE(grid.Move(robot, {60.0f, 10.0f, 0.0f}));
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(grid.GetLiveCellCount(), 0u);

    ASSERT_TRUE(grid.Add(robot));
    // y=150 stays in row 327 ((150+65400)/200 = 327.75), so after Add this Move is also a no-op.
    EXPECT_TRUE(grid.Move(robot, {60.0f, 150.0f, 0.0f}));
    robot->StorePosition({60.0f, 150.0f, 0.0f});
    EXPECT_EQ(Query(&ActivePositionDispatcher::CollectRobots, grid, 0, 0, 199, 199), Objects{robot});
}

TEST_F(ActivePositionDispatcherTest, TheLastObjectLeavingACellFreesIt)
{
    Object* robot = At(kRover, 10.0f, 10.0f);
    ASSERT_TRUE(grid.Add(robot));
    EXPECT_EQ(grid.GetLiveCellCount(), 1u);
    // x=450 lands in column 329, so the object leaves cell 327 and enters a new cell; the live
    // count stays 1 because the emptied cell is freed.
    ASSERT_TRUE(grid.Move(robot, {450.0f, 10.0f, 0.0f}));
    robot->StorePosition({450.0f, 10.0f, 0.0f});
    EXPECT_EQ(grid.GetLiveCellCount(), 1u);
    EXPECT_TRUE(Query(&ActivePositionDispatcher::CollectAll, grid, 0, 0, 199, 199).empty());
    EXPECT_EQ(Query(&ActivePositionDispatcher::CollectAll, grid, 400, 0, 599, 199), Objects{robot});

    // Deleting the only object frees its cell, and a rectangle wider than the grid then finds
    // nothing.
    ASSERT_TRUE(grid.Del(robot));
    EXPECT_EQ(grid.GetLiveCellCount(), 0u);
    EXPECT_TRUE(Query(&ActivePositionDispatcher::CollectAll, grid, -70000, -70000, 70000, 70000).empty());
}

TEST_F(ActivePositionDispatcherTest, QueriesAnswerByCategoryInSetOrder)
{
    Object* robot = At(kRover, 10.0f, 10.0f);
    Object* ore = At(kOre, 20.0f, 20.0f);
    Object* crate = At(kCrate, 30.0f, 30.0f);
    Object* gate = At(kGate, 40.0f, 40.0f);
    for (Object* object : {robot, ore, crate, gate})
        ASSERT_TRUE(grid.Add(object));
    // Adding twice keeps one entry.
    ASSERT_TRUE(grid.Add(robot));

    EXPECT_EQ(Query(&ActivePositionDispatcher::CollectRobots, grid, 0, 0, 100, 100), Objects{robot});
    // CollectAll joins the category sets in a fixed order (statics, deposits, robots, other
    // actives), not in the order the objects were added.
    EXPECT_EQ(Query(&ActivePositionDispatcher::CollectAll, grid, 0, 0, 100, 100), (Objects{gate, ore, robot, crate}));
    EXPECT_EQ(Query(&ActivePositionDispatcher::CollectVisible, grid, 0, 0, 100, 100), (Objects{ore, robot, crate}));
    // The gate's extra flag bit alone moves it from the visible sets into the static-actives set.
    EXPECT_EQ(Query(&ActivePositionDispatcher::CollectStaticActives, grid, 0, 0, 100, 100), Objects{gate});
    EXPECT_EQ(Query(&ActivePositionDispatcher::CollectDeposits, grid, 0, 0, 100, 100), Objects{ore});
    EXPECT_TRUE(Query(&ActivePositionDispatcher::CollectLocations, grid, 0, 0, 100, 100).empty());
}

TEST_F(ActivePositionDispatcherTest, ASetGrowsAndShrinksInAddressOrder)
{
    Objects robots{At(kRover, 10.0f, 10.0f), At(kRover, 20.0f, 10.0f), At(kRover, 30.0f, 10.0f)};
    Objects sorted = robots;
    std::sort(sorted.begin(), sorted.end());
    // The rectangle 0..199 covers exactly cell (327, 327), where all three robots lie.
    const auto robotsInCell = [this] { return Query(&ActivePositionDispatcher::CollectRobots, grid, 0, 0, 199, 199); };
    // From the highest address down, the highest twice.
    for (Object* robot : {sorted[2], sorted[2], sorted[1], sorted[0]})
        ASSERT_TRUE(grid.Add(robot));
    // The objects were added from the highest address down, and the highest one twice, yet the set
    // comes back sorted by address with no duplicates.
    EXPECT_EQ(robotsInCell(), sorted);

    ASSERT_TRUE(grid.Del(sorted[1]));
    EXPECT_EQ(robotsInCell(), (Objects{sorted[0], sorted[2]}));
    ASSERT_TRUE(grid.Del(sorted[0]));
    EXPECT_EQ(robotsInCell(), Objects{sorted[2]});
    {
        engine::testing::LogCapture log;
        // A second Del of the same object fails and logs a line, which the capture keeps out of
        // the test output.
        EXPECT_FALSE(grid.Del(sorted[0]));
    }
    // Adding again inserts the object in address order, ahead of sorted[2].
    ASSERT_TRUE(grid.Add(sorted[0]));
    EXPECT_EQ(robotsInCell(), (Objects{sorted[0], sorted[2]}));
    ASSERT_TRUE(grid.Del(sorted[2]));
    ASSERT_TRUE(grid.Del(sorted[0]));
    EXPECT_EQ(grid.GetLiveCellCount(), 0u);
}

TEST_F(ActivePositionDispatcherTest, ARectanglePartlyOutsideReturnsTheCoveredPart)
{
    // x=-65390 is 10 units inside the lower edge, in column 0; 65390 is inside the grid on both
    // axes.
    Object* west = At(kRover, -65390.0f, 0.0f);
    Object* east = At(kRover, 65390.0f, 65390.0f);
    Object* middle = At(kRover, 0.0f, 0.0f);
    for (Object* object : {west, east, middle})
        ASSERT_TRUE(grid.Add(object));
    // Each rectangle reaches past the grid; only the part it covers is scanned, so each edge
    // object is still found.
    EXPECT_EQ(Query(&ActivePositionDispatcher::CollectRobots, grid, -90000, -10, -65000, 10), Objects{west});
    EXPECT_EQ(Query(&ActivePositionDispatcher::CollectRobots, grid, 65000, 65000, 90000, 90000), Objects{east});
    EXPECT_EQ(Query(&ActivePositionDispatcher::CollectRobots, grid, -1e9f, -1e9f, 1e9f, 1e9f).size(), 3u);
}

TEST_F(ActivePositionDispatcherTest, ABrokenRequirementIsLoggedAndChangesNothing)
{
    // -66000 lies below the grid's lower edge at -65400, so this object has no cell.
    Object* outside = At(kRover, -66000.0f, 0.0f);
    Object* robot = At(kRover, 10.0f, 10.0f);
    Object* stranger = At(kCrate, 10.0f, 10.0f);
    ASSERT_TRUE(grid.Add(robot));

    engine::testing::LogCapture log;
    // Each failed call returns false, logs one line in call order, and changes no set.
    EXPECT_FALSE(grid.Add(outside));
    EXPECT_FALSE(grid.Del(stranger));
    EXPECT_FALSE(grid.Del(outside));
    EXPECT_FALSE(grid.Move(stranger, {900.0f, 10.0f, 0.0f}));
    // A target outside the grid fails the insert step, and the robot stays in its old cell.
    EXPECT_FALSE(grid.Move(robot, {70000.0f, 10.0f, 0.0f}));
    // Here the failure comes from the removal step, because the object's stored position is off
    // the grid.
    EXPECT_FALSE(grid.Move(outside, {10.0f, 10.0f, 0.0f}));
    ASSERT_EQ(log.lines().size(), 6u);
    // The message holds the position and the prototype's name, with two spaces before "prot:".
    EXPECT_NE(log.lines()[0].find("ActivePositionDispatcher::Add bad position x:-66000 y:0  prot:Rover name:Rover index:"),
              std::string::npos);
    EXPECT_NE(log.lines()[1].find("ActivePositionDispatcher::Del bad find x:10 y:10  prot:Crate"), std::string::npos);
    EXPECT_NE(log.lines()[2].find("ActivePositionDispatcher::Del bad position"), std::string::npos);
    EXPECT_NE(log.lines()[3].find("ActivePositionDispatcher::Move bad find"), std::string::npos);
    EXPECT_NE(log.lines()[4].find("ActivePositionDispatcher::Move bad position insert x:70000 y:10"), std::string::npos);
    EXPECT_NE(log.lines()[5].find("ActivePositionDispatcher::Move bad position del"), std::string::npos);

    // The robot stays where it was added, in the one cell there is.
    EXPECT_EQ(grid.GetLiveCellCount(), 1u);
    EXPECT_EQ(Query(&ActivePositionDispatcher::CollectAll, grid, -1e9f, -1e9f, 1e9f, 1e9f), Objects{robot});
}

TEST_F(ActivePositionDispatcherTest, TheWorldIndexesGlobalObjectsInItsGrid)
{
    auto* robot = Create<Object>(GetPrototypeById(kRover));
    robot->StorePosition({500.0f, 500.0f, 0.0f});
    // Placing the entity indexes it in the world's own dispatcher, which SetWorldPosition then
    // updates.
    robot->HandleEvent(kEntityPlaced, 0, 0);
    ASSERT_TRUE(robot->SetWorldPosition({900.0f, 500.0f, 0.0f}, false));
    std::vector<Object*> found;
    world->GetActivePositions().CollectRobots(800, 400, 1000, 600, found);
    EXPECT_EQ(found, Objects{robot});
    found.clear();
    // The old area at 500,500 is empty, so the move took the robot out of its old cell.
    world->GetActivePositions().CollectRobots(400, 400, 600, 600, found);
    EXPECT_TRUE(found.empty());
}

} // namespace
