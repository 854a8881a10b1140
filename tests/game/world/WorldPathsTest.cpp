/*
 * Tests the world's grid path search, free-cell search, line sampling, cell snapping and ray
 * picking of placed objects, together with the grid step, spiral and affine-inverse helpers they
 * build on. The fixture loads the "test" world and writes kOpen into an 81 by 81 block of
 * default-grid cells around kMiddle, so each test starts from a known passable area and then
 * blocks single cells by writing other bit words. Positions are given as cell offsets from the
 * middle through At. Robots for picking come from a prototype record built into bytes and read
 * into the prototype manager on first use, then are oriented, positioned and sent kEntityPlaced.
 */
#include "game/model/Object.h"
#include "game/model/PrototypesManager.h"
#include "game/model/SubjectEvents.h"
#include "game/render3d/FileBuffer.h"
#include "game/world/GridSteps.h"
#include "game/render3d/ToolkitMath.h"
#include "game/world/World.h"
#include "game/world/WorldManager.h"

#include "tools/prototypes/PrototypeWriter.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// Every bit set: passable (kFree), clear for lines (kClearLine) and ground; the tests drop kFree
// to make a cell impassable but still clear for lines, or drop kClearLine for the reverse.
constexpr uint32_t kOpen = LayerGrid::kGround | LayerGrid::kFree | LayerGrid::kClearLine;
// Used both to look the prototype up and to create robots by id, so the record written in AddRobot
// must carry the same number.
constexpr int32_t kRobotPrototype = 2;
// The default grid: cells of 200 from -65400; cell 327 holds x from 0 to 200.
constexpr uint32_t kMiddle = 327;

// A world whose default grid is open (passable, clear lines) in a square of
// cells around the middle, the rest impassable.
class WorldPathsTest : public ::testing::Test {
protected:
    WorldPathsTest()
    {
        manager.LoadWorld("test");
        world = manager.GetCurrentWorld();
        // Bounds are inclusive: kMiddle - 40 to kMiddle + 40 is 81 cells a side, so At offsets up
        // to 40 stay inside the open block.
        for (uint32_t y = kMiddle - 40; y <= kMiddle + 40; ++y) {
            for (uint32_t x = kMiddle - 40; x <= kMiddle + 40; ++x)
                *Grid().GetCell(x, y) = kOpen;
        }
    }

    LayerGrid& Grid() { return world->GetLayerGrid(); }
    // The default word is kGround alone, so a blocked cell is neither passable nor clear for
    // lines.
    void Block(uint32_t x, uint32_t y, uint32_t word = LayerGrid::kGround) { *Grid().GetCell(x, y) = word; }

    // The centre of a cell given relative to the middle one.
    static engine::Vec3 At(int32_t dx, int32_t dy, float z = 0.0f)
    {
        // Cell kMiddle spans 0 to 200, so its centre is 100; for example At(3, -2) gives (700,
        // -300).
        return {static_cast<float>(100 + 200 * dx), static_cast<float>(100 + 200 * dy), z};
    }

    // A robot of size 100 x 60 x 200 standing at the point (absolute height)
    // in the position grid.
    Object* AddRobot(const engine::Vec3& point, const Object::Axes& axes = {})
    {
        // The record is built and read only while no prototype with this id is found, so later
        // robots reuse it.
        if (!GetPrototypeById(kRobotPrototype)) {
            std::vector<uint8_t> bytes;
            std::string error;
            const std::vector<PrototypeRecord> records = {
                PrototypeRecord("Robot", kRobotPrototype, "Boxy").Set("flags", "1").Set("size", "100 60 200")};
            EXPECT_TRUE(BuildPrototypeFile(records, bytes, error)) << error;
            FileBuffer file;
            EXPECT_TRUE(file.Assign(bytes.data(), bytes.size()));
            manager.GetPrototypes().Read(file);
        }
        auto* robot = static_cast<Object*>(world->CreateEntityById(kRobotPrototype, 0));
        // The flag is set before SetWorldPosition, so the position is applied with absolute height
        // in force.
        robot->SetFlags(robot->GetFlags() | Entity::kFlagAbsoluteHeight);
        robot->SetOrientation(axes, true);
        robot->SetWorldPosition(point, true);
        // Picking and rectangle queries find a robot only once this event has entered it into the
        // position grid.
        robot->HandleEvent(kEntityPlaced, 0, 0);
        return robot;
    }

    WorldManager manager;
    // Not owned; it points at the manager's current world and lives as long as the manager keeps
    // that world loaded.
    World* world = nullptr;
};

TEST_F(WorldPathsTest, PathsStayInsideTheirWindowAndRunFromTheTarget)
{
    std::vector<engine::Vec3> path;
    // An offset of 31 cells along either axis is refused with an empty path even though those
    // cells are open, so the search window reaches no further than 30 cells.
    world->FindPath(At(0, 0), At(31, 0), path);
    EXPECT_TRUE(path.empty());
    world->FindPath(At(0, 0), At(0, -31), path);
    EXPECT_TRUE(path.empty());

    world->FindPath(At(0, 0), At(30, 0), path);
    // A straight run of 30 cells gives 30 points: the target comes first and the cell beside the
    // start last, and the start itself is left out.
    ASSERT_EQ(path.size(), 30u);
    EXPECT_EQ(path.front().x, At(30, 0).x);
    EXPECT_EQ(path.back().x, At(1, 0).x);
    for (const engine::Vec3& point : path) {
        EXPECT_EQ(point.y, At(0, 0).y);
        EXPECT_EQ(point.z, 0.0f);
    }

    path.clear();
    // The target (150, 40) lies in the start's own cell, so a start and target in one cell give no
    // path whatever their heights.
    world->FindPath(At(0, 0, 5.0f), {At(0, 0).x + 50.0f, At(0, 0).y - 60.0f, 0.0f}, path);
    EXPECT_TRUE(path.empty());
}

TEST_F(WorldPathsTest, APathGoesDiagonallyPastOneObstacle)
{
    Block(kMiddle + 1, kMiddle);
    std::vector<engine::Vec3> path;
    world->FindPath(At(0, 0), At(2, 0), path);
    // With (1, 0) blocked the path steps diagonally through (1, 1) and then to the target, two
    // points in all instead of a detour of three.
    ASSERT_EQ(path.size(), 2u);
    EXPECT_EQ(path[0].x, At(2, 0).x);
    EXPECT_EQ(path[0].y, At(2, 0).y);
    EXPECT_EQ(path[1].x, At(1, 1).x);
    EXPECT_EQ(path[1].y, At(1, 1).y);
}

TEST_F(WorldPathsTest, OnlyTheStartMayBeImpassableAndWallsEndTheSearch)
{
    // A robot stands on the start cell: it still expands.
    Block(kMiddle, kMiddle, LayerGrid::kGround | LayerGrid::kClearLine);
    std::vector<engine::Vec3> path;
    world->FindPath(At(0, 0), At(0, 3), path);
    EXPECT_EQ(path.size(), 3u);

    // An impassable target, and a target walled in, give nothing.
    path.clear();
    Block(kMiddle, kMiddle + 3);
    world->FindPath(At(0, 0), At(0, 3), path);
    EXPECT_TRUE(path.empty());
    // The eight neighbours of (10, 0) are blocked and the centre is left open, so the target is
    // passable but unreachable.
    for (int32_t dx = -1; dx <= 1; ++dx) {
        for (int32_t dy = -1; dy <= 1; ++dy) {
            if (dx != 0 || dy != 0)
                Block(kMiddle + 10 + dx, kMiddle + dy);
        }
    }
    world->FindPath(At(0, 0), At(10, 0), path);
    EXPECT_TRUE(path.empty());
}

TEST(GridSteps, DirectionsStepsAndTheSpiral)
{
    // Each of the codes 0 to 7 moves one cell, and GridDirectionOf maps that offset back to the
    // same code.
    for (int32_t code = 0; code < 8; ++code) {
        int32_t x = 5;
        int32_t y = 5;
        GridStep(x, y, code);
        EXPECT_EQ(GridDirectionOf(x - 5, y - 5), code);
    }
    int32_t x = 5;
    int32_t y = 5;
    // Codes outside 0 to 7 leave the position unchanged.
    GridStep(x, y, 8);
    GridStep(x, y, -1);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(5, 5));

    // Step 0 is the cell itself, steps 1 to 8 go once round the ring of neighbours starting at (1,
    // 0), and step 9 begins the next ring at (2, 1).
    const std::vector<std::pair<int32_t, int32_t>> expected = {{0, 0},  {1, 0},   {1, -1}, {0, -1}, {-1, -1},
                                                               {-1, 0}, {-1, 1},  {0, 1},  {1, 1},  {2, 1}};
    for (int32_t step = 0; step < 10; ++step) {
        int32_t dx = 0;
        int32_t dy = 0;
        SpiralOffset(step, dx, dy);
        EXPECT_EQ(std::make_pair(dx, dy), expected[static_cast<size_t>(step)]) << "step " << step;
    }
}

TEST_F(WorldPathsTest, GridDirectionsBetweenPoints)
{
    // Code 8 means no single step: same cell (height ignored), two cells away, or a knight's move;
    // the other lines check three of the neighbour codes.
    EXPECT_EQ(world->GetGridDirection(At(0, 0), At(0, 0, 9.0f)), 8);
    EXPECT_EQ(world->GetGridDirection(At(0, 0), At(2, 0)), 8);
    EXPECT_EQ(world->GetGridDirection(At(0, 0), At(1, 2)), 8);
    EXPECT_EQ(world->GetGridDirection(At(0, 0), At(0, 1)), 0);
    EXPECT_EQ(world->GetGridDirection(At(0, 0), At(1, -1)), 3);
    EXPECT_EQ(world->GetGridDirection(At(0, 0), At(-1, 1)), 7);
}

TEST_F(WorldPathsTest, FreeCellsAlongTheSpiral)
{
    engine::Vec3 point{At(0, 0).x + 40.0f, At(0, 0).y - 30.0f, 7.0f};
    const engine::Vec3 before = point;
    // The point (140, 70, 7) lies in the middle cell; a radius of zero or below searches nothing,
    // returns false and leaves the point untouched.
    EXPECT_FALSE(world->FindFreeCellNear(point, 0, false));
    EXPECT_FALSE(world->FindFreeCellNear(point, -3, true));
    EXPECT_EQ(point.x, before.x);
    EXPECT_EQ(point.y, before.y);

    // The radius counts spiral steps, so 1 examines step 0 alone: the own cell, to whose centre
    // the point moves, keeping its z.
    ASSERT_TRUE(world->FindFreeCellNear(point, 1, false));
    EXPECT_EQ(point.x, At(0, 0).x);
    EXPECT_EQ(point.y, At(0, 0).y);
    EXPECT_EQ(point.z, 7.0f);

    // Own cell and the first spiral step taken: the second step is found.
    Block(kMiddle, kMiddle);
    Block(kMiddle + 1, kMiddle);
    point = At(0, 0);
    ASSERT_TRUE(world->FindFreeCellNear(point, 5, false));
    EXPECT_EQ(point.x, At(1, -1).x);
    EXPECT_EQ(point.y, At(1, -1).y);

    // Nothing free among the cells searched: the point goes to the last one.
    point = At(0, 0);
    // Radius 2 examines steps 0 and 1, both blocked, so the point moves to step 1, (1, 0), and
    // false is returned.
    EXPECT_FALSE(world->FindFreeCellNear(point, 2, false));
    EXPECT_EQ(point.x, At(1, 0).x);
    EXPECT_EQ(point.y, At(1, 0).y);

    // With a clear line asked for, a passable cell behind a blocked line is
    // passed over, and taken only when no cell has a clear line.
    Block(kMiddle, kMiddle, kOpen);
    Block(kMiddle + 1, kMiddle, kOpen);
    Block(kMiddle + 2, kMiddle, LayerGrid::kGround | LayerGrid::kClearLine);
    Block(kMiddle + 3, kMiddle, LayerGrid::kGround | LayerGrid::kFree);
    // From (2, 0): step 0 is impassable, step 1 (3, 0) is passable without a clear line, and step
    // 2 (3, -1) is open. Radius 3 reaches step 2 and takes it; radius 2 stops at step 1 and falls
    // back to (3, 0), still returning true.
    point = At(2, 0);
    EXPECT_TRUE(world->FindFreeCellNear(point, 3, true));
    EXPECT_EQ(point.x, At(3, -1).x);
    EXPECT_EQ(point.y, At(3, -1).y);
    point = At(2, 0);
    EXPECT_TRUE(world->FindFreeCellNear(point, 2, true));
    EXPECT_EQ(point.x, At(3, 0).x);
    EXPECT_EQ(point.y, At(3, 0).y);
}

TEST_F(WorldPathsTest, LineTests)
{
    engine::Vec3 out;
    // The fourth argument is the sampling step and the fifth where sampling starts; the step must
    // be above zero, as the next lines show.
    EXPECT_TRUE(world->IsLineClear(At(0, 0), At(10, 0), out, 50.0f, 100.0f));
    // Start and target in the same cell count as clear whatever their heights.
    EXPECT_TRUE(world->IsLineClear(At(0, 0), At(0, 0, 3.0f), out, 50.0f, 100.0f));
    EXPECT_FALSE(world->IsLineClear(At(0, 0), At(10, 0), out, 0.0f, 100.0f));
    EXPECT_FALSE(world->IsLineClear(At(0, 0), At(10, 0), out, -5.0f, 100.0f));
    // A target at x -70000 lies below the grid's start at -65400, so the line is refused.
    EXPECT_FALSE(world->IsLineClear(At(0, 0), {-70000.0f, 0.0f, 0.0f}, out, 50.0f, 100.0f));

    // The line from near the corner cuts the cell beside the start within
    // its first units; samples from 100 units on never see it.
    Block(kMiddle + 1, kMiddle);
    // Going from (195, 195) towards (1195, 1095), the line crosses x 200 while y is still below
    // 200 and leaves the blocked cell again by about x 200.6, so only a sample within its first
    // units can land there.
    const engine::Vec3 corner{195.0f, 195.0f, 4.0f};
    const engine::Vec3 across{1195.0f, 1095.0f, 0.0f};
    EXPECT_TRUE(world->IsLineClear(corner, across, out, 50.0f, 100.0f));
    EXPECT_FALSE(world->IsLineClear(corner, across, out, 1.0f, 1.0f));

    EXPECT_FALSE(world->IsLineClear(At(0, 0, 4.0f), At(5, 0), out, 50.0f, 100.0f));
    // The first sample, 100 units along, is at x 200, which belongs to the blocked cell (cells
    // hold 200 up to 400); out is that sample, and its z is the start's 4 rather than a value
    // between 4 and 0.
    EXPECT_EQ(out.x, At(0, 0).x + 100.0f);
    EXPECT_EQ(out.z, 4.0f);
    // A target cell without the clear-line bit blocks the line.
    Block(kMiddle + 1, kMiddle, kOpen);
    Block(kMiddle + 2, kMiddle, LayerGrid::kGround | LayerGrid::kFree);
    EXPECT_FALSE(world->IsLineClear(At(0, 0), At(2, 0), out, 50.0f, 100.0f));
    EXPECT_TRUE(world->IsLineClear(At(0, 0), At(1, 0), out, 50.0f, 100.0f));

    engine::Vec3 snapped;
    // A point at (777, -312) snaps to the centre of its cell (700, -300), keeping its z.
    world->SnapToGridCell({At(3, -2).x + 77.0f, At(3, -2).y - 12.0f, 6.0f}, snapped);
    EXPECT_EQ(snapped.x, At(3, -2).x);
    EXPECT_EQ(snapped.y, At(3, -2).y);
    EXPECT_EQ(snapped.z, 6.0f);
}

TEST_F(WorldPathsTest, PickingFindsRobotsNearestFirst)
{
    Object* far = AddRobot({500.0f, 100.0f, 100.0f});
    Object* near = AddRobot({200.0f, 100.0f, 100.0f});
    AddRobot({200.0f, 400.0f, 100.0f});
    // Starting with one element shows that PickObject replaces the vector's contents rather than
    // appending.
    std::vector<Object*> hits = {nullptr};
    const float t = world->PickObject({0.0f, 100.0f, 100.0f}, {900.0f, 100.0f, 100.0f}, hits);
    EXPECT_EQ(hits, (std::vector<Object*>{near, far}));
    // The result is the distance along the ray to the nearest hit: the near robot's face at x 150
    // is 150 units from x 0.
    EXPECT_FLOAT_EQ(t, 150.0f);

    // Pointing the ray away from every robot returns 0 and empties the hits.
    EXPECT_EQ(world->PickObject({0.0f, 100.0f, 100.0f}, {-900.0f, 100.0f, 100.0f}, hits), 0.0f);
    EXPECT_TRUE(hits.empty());

    std::vector<Object*> inRect;
    // The rectangle spans x 100 to 300, taking the two robots at x 200 and leaving out the one at
    // x 500.
    EXPECT_EQ(world->GetActivesInRect({100.0f, 0.0f, 0.0f}, {300.0f, 500.0f, 0.0f}, inRect), 2u);
}

TEST_F(WorldPathsTest, GrazingAFaceIsHalfOpen)
{
    // The box spans y 70 .. 130 (half 30); the ray runs along x.
    Object* robot = AddRobot({200.0f, 100.0f, 100.0f});
    std::vector<Object*> hits;
    // A ray on y 130 only touches the high face and misses, while one on y 70 touches the low face
    // and hits.
    world->PickObject({0.0f, 130.0f, 100.0f}, {900.0f, 130.0f, 100.0f}, hits);
    EXPECT_TRUE(hits.empty());
    world->PickObject({0.0f, 70.0f, 100.0f}, {900.0f, 70.0f, 100.0f}, hits);
    EXPECT_EQ(hits, std::vector<Object*>{robot});
}

TEST_F(WorldPathsTest, ASingularOrientationPicksAgainstTheIdentity)
{
    Object::Axes flat;
    // A zero z axis makes the orientation singular.
    flat.z = {0.0f, 0.0f, 0.0f};
    Object* robot = AddRobot({200.0f, 100.0f, 100.0f}, flat);
    std::vector<Object*> hits;
    // Against the identity the box sits around the origin, not at the robot.
    world->PickObject({0.0f, 100.0f, 100.0f}, {900.0f, 100.0f, 100.0f}, hits);
    EXPECT_TRUE(hits.empty());
    // The box now spans x -50 to 50 around the origin, so a ray from x -300 hits at distance 250.
    EXPECT_FLOAT_EQ(world->PickObject({-300.0f, 0.0f, 0.0f}, {300.0f, 0.0f, 0.0f}, hits), 250.0f);
    EXPECT_EQ(hits, std::vector<Object*>{robot});

    float inverse[16];
    // The third row of zeros makes the matrix singular; its inverse comes out as the identity.
    const float singular[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 5, 6, 7, 1};
    AffineInverse(singular, inverse);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(inverse[i], kIdentityMatrix[static_cast<size_t>(i)]) << i;
    // A quarter turn with scale 2, with the translation in elements 12 to 14; multiplying by the
    // computed inverse must return the identity within 1e-6.
    const float turned[16] = {0, 2, 0, 0, -2, 0, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1};
    AffineInverse(turned, inverse);
    float product[16];
    MatrixMultiply(turned, inverse, product);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(product[i], kIdentityMatrix[static_cast<size_t>(i)], 1e-6f) << i;
}

} // namespace
