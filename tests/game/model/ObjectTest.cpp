/*
 * Exercises Object through the shared object-model fixture: the world position limit, the quadtree
 * index, bounds and cell rectangle, orientation and turning, level of detail, network position
 * decoding and the cached model matrix used for batched drawing. The fixture loads four object
 * prototypes and creates a crate from the first. Most tests place the crate with the kEntityPlaced
 * event so it enters the world's index, and attach a RecordingObserver that appends "name:event"
 * strings to log. Moves take a silent flag, and PrepareRender builds or reuses the model instance.
 * Several tests therefore depend on the order in which moves, placement and drawing happen.
 */
#include "tests/game/model/ObjectModelFixture.h"

#include "game/model/Active.h"
#include "game/model/AxisMath.h"
#include "game/model/Object.h"
#include "game/model/ObjectPrototype.h"
#include "game/model/SubjectEvents.h"

#include "engine/math/Mat4.h"
#include "game/render3d/ToolkitMath.h"
#include "netkit/BitStream.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RecordingObserver.h"
#include "tests/support/WorldIndex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

using namespace object_model_testing;
using game::testing::RecordingObserver;

namespace {

// Factor from degrees to radians, used to build test directions and to read headings back.
constexpr float kDegrees = 3.14159265358979f / 180.0f;

// Compares component by component with an absolute tolerance, 1e-4 by default.
void ExpectNear(const engine::Vec3& actual, const engine::Vec3& expected, float tolerance = 1e-4f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

class ObjectTest : public ObjectModelTest {
protected:
    // Prototype 20 has scale 2 3 4, which the matrix tests expect. Prototypes 21 and 22 carry flag
    // values that change how a network position is decoded. Prototype 23 is the large one used in
    // the level-of-detail cases.
    ObjectTest()
    {
        AddRecords({PrototypeRecord("Object", 20, "Crate").Set("size", "40 60 80").Set("scale", "2 3 4"),
                    PrototypeRecord("Object", 21, "Stone").Set("flags", "0x48").Set("size", "40 60 80"),
                    PrototypeRecord("Object", 22, "Balloon").Set("flags", "0x20040").Set("size", "10 10 10"),
                    PrototypeRecord("Object", 23, "Building").Set("size", "400 400 300")});
        crate = Create<Object>(GetPrototypeById(20));
    }

    bool Indexed(Object* object) const { return game::testing::IsIndexed(*world, object); }
    // The crate found by a query around a point (a fault in the index's moves
    // leaves it behind).
    bool FoundAt(float x, float y) const
    {
        // Queries a 2 by 2 box in x and y at height 0, so only objects whose indexed box overlaps
        // the point come back.
        std::vector<Object*> found;
        world->GetQuadtree().Query({x - 1.0f, y - 1.0f, 0.0f}, {x + 1.0f, y + 1.0f, 0.0f}, found);
        return std::find(found.begin(), found.end(), crate) != found.end();
    }

    // The object most tests work on, created by the fixture from prototype 20.
    Object* crate = nullptr;
    // Observer output, one "name:event" entry per notification.
    std::vector<std::string> log;
};

TEST_F(ObjectTest, APositionBeyondTheWorldLimitIsRefusedWithNothingChanged)
{
    // Placing first puts the crate in the index, so FoundAt can check the index after every case.
    crate->HandleEvent(kEntityPlaced, 0, 0);
    RecordingObserver observer(crate, "crate", log);
    // The valid start gives each refused case a known position to compare against; the log is
    // cleared so that only the loop's notifications are counted.
    ASSERT_TRUE(crate->SetWorldPosition({100.0f, 200.0f, 5.0f}, false));
    log.clear();

    // On x and y the limit lies at 65136 inclusive, so 65136.5 is refused. Z is not limited, since
    // 1e9 is accepted. A NaN or infinite coordinate is refused.
    const struct {
        engine::Vec3 point;
        bool accepted;
    } cases[] = {
        {{65136.0f, 0.0f, 0.0f}, true},
        {{-65136.0f, -65136.0f, 1e9f}, true},
        {{65136.5f, 0.0f, 0.0f}, false},
        {{0.0f, -65136.5f, 0.0f}, false},
        {{std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f}, false},
        {{0.0f, std::numeric_limits<float>::infinity(), 0.0f}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.point.x);
        const engine::Vec3 before = crate->GetPosition();
        // Both entry points enforce the same limit; SetPlacement is tried with default axes on the
        // same point.
        EXPECT_EQ(crate->SetWorldPosition(c.point, false), c.accepted);
        EXPECT_EQ(crate->SetPlacement(c.point, Object::Axes(), false), c.accepted);
        if (!c.accepted)
            ExpectNear(crate->GetPosition(), before);
        // The index follows every accepted move and no refused one.
        EXPECT_TRUE(FoundAt(crate->GetPosition().x, crate->GetPosition().y));
    }
    // Two accepted cases, each placed twice: four events 3.
    EXPECT_EQ(log.size(), 4u);
}

TEST_F(ObjectTest, ASilentMoveTouchesNeitherTheIndexNorTheObservers)
{
    // The position is stored before placement, so the crate enters the index at 100, 200.
    crate->StorePosition({100.0f, 200.0f, 0.0f});
    crate->HandleEvent(kEntityPlaced, 0, 0);
    RecordingObserver observer(crate, "crate", log);

    // Within one leaf, so the index still finds the crate by its new box.
    ASSERT_TRUE(crate->SetWorldPosition({500.0f, 600.0f, 0.0f}, true));
    EXPECT_FALSE(FoundAt(100.0f, 200.0f));
    EXPECT_TRUE(FoundAt(500.0f, 600.0f));
    EXPECT_TRUE(log.empty());
    // The bounds follow the stored position, so the next move starts there.
    ExpectNear(crate->GetBoundsMin(), {480.0f, 570.0f, -40.0f});

    // Into another leaf: the index moves it from the node of its new box.
    ASSERT_TRUE(crate->SetWorldPosition({-5000.0f, 600.0f, 0.0f}, false));
    EXPECT_TRUE(FoundAt(-5000.0f, 600.0f));
    // The crate's box runs from -5020 to -4980 in x. The node now holding it ends at x -4096, so
    // it was moved out of the node around the origin.
    EXPECT_EQ(world->GetQuadtree().FindHolder(crate)->GetRect().x2, -4096);
    EXPECT_EQ(log, std::vector<std::string>{"crate:3"});
    // The observer's first argument is the crate's own address.
    EXPECT_EQ(observer.lastA, reinterpret_cast<intptr_t>(crate));
}

TEST_F(ObjectTest, BoundsAreHalfTheSizeAroundThePositionAndTheCellRectangleTruncates)
{
    // Half the size 40 60 80 is 20 30 40. So x 10.7 spans -9.3 to 30.7, y -20.7 spans -50.7 to
    // 9.3, and z 3 spans -37 to 43.
    crate->StorePosition({10.7f, -20.7f, 3.0f});
    EXPECT_TRUE(crate->AreBoundsValid());
    ExpectNear(crate->GetBoundsMin(), {-9.3f, -50.7f, -37.0f});
    ExpectNear(crate->GetBoundsMax(), {30.7f, 9.3f, 43.0f});
    // The cell rectangle holds min x, min y, max x and max y truncated toward zero: -9.3 becomes
    // -9 and -50.7 becomes -50, not -10 and -51.
    const int32_t* rect = crate->GetCellRect();
    EXPECT_EQ(rect[0], -9);
    EXPECT_EQ(rect[1], -50);
    EXPECT_EQ(rect[2], 30);
    EXPECT_EQ(rect[3], 9);
}

TEST_F(ObjectTest, PlacingEntersTheIndexAndDeletingLeavesIt)
{
    EXPECT_FALSE(crate->IsRegistered());
    // The placement event returns 1 and leaves the crate registered, with valid bounds and present
    // in the index.
    EXPECT_EQ(crate->HandleEvent(kEntityPlaced, 0, 0), 1);
    EXPECT_TRUE(crate->IsRegistered());
    EXPECT_TRUE(crate->AreBoundsValid());
    EXPECT_TRUE(Indexed(crate));

    // Drawing once creates the model instance, so its removal by deletion can be observed.
    crate->PrepareRender(nullptr, false, true);
    EXPECT_TRUE(crate->IsModelInstanceCreated());
    world->DeleteEntity(crate);
    EXPECT_FALSE(Indexed(crate));
    EXPECT_FALSE(crate->IsModelInstanceCreated());
}

TEST_F(ObjectTest, DeathDeletesOnlyAClientObject)
{
    // The crate never entered the index: deleting it leaves the index alone.
    Object* server = Create<Object>(GetPrototypeById(20));
    // With server id 77 set, the death event returns -1 and does not release the object. The
    // crate, with no server id set, is released by the same event.
    server->SetServerId(77);
    EXPECT_EQ(server->HandleEvent(kEntityDeath, 0, 0), -1);
    EXPECT_FALSE(server->IsReleased());
    crate->HandleEvent(kEntityDeath, 0, 0);
    EXPECT_TRUE(crate->IsReleased());
}

TEST_F(ObjectTest, DirectionsGiveARightHandedUprightBasis)
{
    RecordingObserver observer(crate, "crate", log);
    // Direction (0, 2, 0) is normalised to the x axis (0, 1, 0). Y is that axis turned a quarter
    // turn to the left about the vertical, and z stays up, so x cross y gives z.
    crate->SetDirection({0.0f, 2.0f, 0.0f}, false);
    ExpectNear(crate->GetAxes().x, {0.0f, 1.0f, 0.0f});
    ExpectNear(crate->GetAxes().y, {-1.0f, 0.0f, 0.0f});
    ExpectNear(crate->GetAxes().z, {0.0f, 0.0f, 1.0f});
    EXPECT_TRUE(crate->IsOrientationDirty());
    EXPECT_EQ(log, std::vector<std::string>{"crate:3"});
    // The silent flag suppresses the notification, so the log keeps its one entry.
    crate->SetDirection({1.0f, 0.0f, 0.0f}, true);
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(ObjectTest, TurningTowardADirectionIsCappedPerCall)
{
    const float cap = 30.0f;
    const struct {
        engine::Vec3 direction;
        bool faces;
        float angleAfter;
    } cases[] = {
        // Within the cap: faces it at once.
        {{std::cos(20.0f * kDegrees), std::sin(20.0f * kDegrees), 0.0f}, true, 20.0f},
        // A quarter turn: 30 degrees of it.
        {{0.0f, 1.0f, 0.0f}, false, 30.0f},
        // Nearly opposite: 10 degrees about the vertical first, then 30.
        {{-0.99995f, 0.01f, 0.0f}, false, 40.0f},
        // No direction: nothing to do.
        {{0.01f, 0.01f, 0.0f}, true, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.angleAfter);
        // Each case first faces +x silently, so the heading after the turn is measured from 0.
        crate->SetDirection({1.0f, 0.0f, 0.0f}, true);
        // True when the turn reaches the direction within the cap, as for 20 degrees; false when
        // it is capped, as for the quarter turn that stops at 30.
        EXPECT_EQ(crate->TurnToward(c.direction, cap), c.faces);
        const engine::Vec3& x = crate->GetAxes().x;
        // The heading is read back as atan2 of the new x axis. A z of 0 shows that the turn never
        // tilts the object.
        EXPECT_NEAR(std::atan2(x.y, x.x) / kDegrees, c.angleAfter, 0.01f);
        EXPECT_NEAR(x.z, 0.0f, 1e-5f);
    }
}

TEST_F(ObjectTest, LevelOfDetailFollowsTheDistanceByKind)
{
    const RobotPrototype* robotPrototype = AddRobot(PrototypeRecord("Robot", 30, "Walker").Set("size", "10 10 10"));
    Active* robot = Create<Active>(robotPrototype);
    ClientScope scope(client);
    // The player's robot has its own distance steps: at 1300 it is still level 0, where an
    // ordinary robot is already level 1.
    Active* playerRobot = MakePlayerRobot(scope, robotPrototype, 500);
    Object* building = Create<Object>(GetPrototypeById(23));

    const engine::Vec3 camera(0.0f, 0.0f, 0.0f);
    // Each row puts the object at a distance along x from a camera at the origin. The robot
    // changes level between 1000 and 1300 and again by 1601. The building is still 0 at 2000, 1 at
    // 4500 and 2 at 6000.
    const struct {
        Object* object;
        float distance;
        int level;
    } cases[] = {
        {robot, 1000.0f, 0},  {robot, 1300.0f, 1},    {robot, 1601.0f, 2},    {playerRobot, 1300.0f, 0},
        {playerRobot, 4500.0f, 1}, {building, 2000.0f, 0}, {building, 4500.0f, 1}, {building, 6000.0f, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.object->GetDisplayName() + " " + std::to_string(c.distance));
        // The object is drawn before its distance is measured, and moved silently so neither the
        // index nor any observer takes part.
        c.object->PrepareRender(nullptr, false, true);
        ASSERT_TRUE(c.object->SetWorldPosition({c.distance, 0.0f, 0.0f}, true));
        c.object->UpdateViewDistance(camera, false);
        // The stored distance is the length truncated to an integer, e.g. 1601.0 gives 1601.
        EXPECT_EQ(c.object->GetViewDistance(), static_cast<int32_t>(c.distance));
        EXPECT_EQ(c.object->GetLevelOfDetail(), c.level);
    }
    // Without a move the distance is not measured again unless forced.
    building->UpdateViewDistance({6000.0f, 0.0f, 0.0f}, false);
    EXPECT_EQ(building->GetViewDistance(), 6000);
    // Forced, the distance is measured again from a camera at 6000, where the building stands,
    // giving 0 and level 0.
    building->UpdateViewDistance({6000.0f, 0.0f, 0.0f}, true);
    EXPECT_EQ(building->GetViewDistance(), 0);
    EXPECT_EQ(building->GetLevelOfDetail(), 0);
}

// An object's state in a network message: a name, then a bit and a
// position.
netkit::BitStream PositionMessage(bool placed, uint16_t column, uint16_t row)
{
    netkit::BitStream stream;
    stream.WriteCompressed(static_cast<uint32_t>(0));
    stream.Write(placed);
    // Column, then row, as 16-bit values.
    stream.Write(column);
    stream.Write(row);
    return stream;
}

TEST_F(ObjectTest, ANetworkCellDecodesToItsCentreAtHalfTheHeight)
{
    Object* stone = Create<Object>(GetPrototypeById(21));
    // Cells are 200 units wide, centred at -65300 + 200 * index on each axis: column 2 gives
    // -64900 and column 327 gives 100. The crate's z is half its height of 80.
    const struct {
        Object* object;
        uint16_t column;
        uint16_t row;
        engine::Vec3 expected;
    } cases[] = {
        {crate, 2, 3, {-64900.0f, -64700.0f, 40.0f}},
        {crate, 327, 651, {100.0f, 64900.0f, 40.0f}},
        // Flags 0x38: the centre rests below the ground.
        {stone, 1, 2, {-65100.0f, -64900.0f, -40.0f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        netkit::BitStream stream = PositionMessage(true, c.column, c.row);
        ASSERT_TRUE(c.object->ReadFromStream(stream));
        ExpectNear(c.object->GetPosition(), c.expected);
    }
    // Silent: nothing in the index.
    EXPECT_TRUE(game::testing::IndexedObjects(*world).empty());

    // A cell beyond the world is refused and logged; the object stays. The
    // grid's first cell already lies beyond the objects' limit.
    engine::testing::LogCapture capture;
    // Column 65535 is far out, and column 0 decodes to -65300, past the 65136 limit tested above.
    // Both are logged and leave the position unchanged, yet each read still reports success.
    netkit::BitStream far = PositionMessage(true, 65535, 0);
    EXPECT_TRUE(crate->ReadFromStream(far));
    netkit::BitStream first = PositionMessage(true, 0, 0);
    EXPECT_TRUE(crate->ReadFromStream(first));
    // The crate is still at the last cell accepted in the loop.
    ExpectNear(crate->GetPosition(), {100.0f, 64900.0f, 40.0f});
    EXPECT_EQ(capture.lines().size(), 2u);

    // Without the bit nothing moves.
    netkit::BitStream still = PositionMessage(false, 1, 1);
    // With the bit cleared, the position is left as it was and the read still reports success.
    EXPECT_TRUE(crate->ReadFromStream(still));
    ExpectNear(crate->GetPosition(), {100.0f, 64900.0f, 40.0f});
}

TEST_F(ObjectTest, AFreelyPositionedObjectReadsThreeFloats)
{
    // Prototype 22's flags make the reader take three floats after the bit, where the crate takes
    // a column and a row.
    Object* balloon = Create<Object>(GetPrototypeById(22));
    netkit::BitStream stream;
    stream.WriteCompressed(static_cast<uint32_t>(0));
    stream.Write(true);
    stream.Write(12.5f);
    stream.Write(-7.25f);
    stream.Write(300.0f);
    ASSERT_TRUE(balloon->ReadFromStream(stream));
    ExpectNear(balloon->GetPosition(), {12.5f, -7.25f, 300.0f});

    // A message cut inside the floats is incomplete.
    netkit::BitStream cut;
    cut.WriteCompressed(static_cast<uint32_t>(0));
    cut.Write(true);
    cut.Write(1.0f);
    // Only one of the three floats follows the bit, so the read returns false.
    EXPECT_FALSE(balloon->ReadFromStream(cut));
}

TEST_F(ObjectTest, AnObjectHasAnEmptyInstanceUntilDrawnAndAfterItsDeletion)
{
    // Nothing is made before the first draw: the accessor answers with an
    // empty instance.
    EXPECT_EQ(crate->GetModelInstance().enabled, 0);
    EXPECT_TRUE(crate->GetModelInstance().transforms.empty());

    crate->PrepareRender(nullptr, false, true);
    const ModelInstance* drawn = &crate->GetModelInstance();
    EXPECT_EQ(drawn->enabled, 1);
    EXPECT_EQ(drawn->transforms.size(), 1u);
    // The instance's scale comes from the crate prototype's 2 3 4, so its third entry is 4.
    EXPECT_FLOAT_EQ(drawn->scale[2], 4.0f);

    // Deleting empties it in place (a queued pointer to it stays valid) and
    // the next draw fills the same instance again.
    crate->HandleEvent(kEntityDeleted, 0, 0);
    EXPECT_EQ(&crate->GetModelInstance(), drawn);
    EXPECT_EQ(drawn->enabled, 0);
    EXPECT_TRUE(drawn->transforms.empty());
    crate->PrepareRender(nullptr, false, true);
    EXPECT_EQ(&crate->GetModelInstance(), drawn);
    EXPECT_EQ(drawn->enabled, 1);
}

TEST_F(ObjectTest, TheModelMatrixIsRebuiltOnlyAfterAMoveOrATurn)
{
    // Placed silently at 10 20 30 with default axes, so the matrix is the diagonal 2, 3, 4 plus
    // that translation.
    crate->SetPlacement({10.0f, 20.0f, 30.0f}, Object::Axes(), true);
    Matrix4x4 context = kIdentityMatrix;
    // This context only shifts x by 1000, so the translation seen in the matrix is 1000 + 10 =
    // 1010.
    context[12] = 1000.0f;
    crate->PrepareRender(context.data(), false, true);
    const Matrix4x4 first = crate->GetModelInstance().transforms.at(0);
    // Columns scaled by the prototype's scale, translation through the
    // context.
    EXPECT_FLOAT_EQ(first[0], 2.0f);
    EXPECT_FLOAT_EQ(first[5], 3.0f);
    EXPECT_FLOAT_EQ(first[10], 4.0f);
    EXPECT_FLOAT_EQ(first[12], 1010.0f);
    EXPECT_FLOAT_EQ(first[13], 20.0f);
    EXPECT_FLOAT_EQ(first[14], 30.0f);

    // A new context alone does not rebuild it...
    context[12] = 2000.0f;
    // Only the context changed, so the cached matrix with 1010 is reused.
    crate->PrepareRender(context.data(), false, true);
    EXPECT_FLOAT_EQ(crate->GetModelInstance().transforms[0][12], 1010.0f);
    // ...forcing, a move or a turn does.
    crate->PrepareRender(context.data(), true, true);
    // Forcing rebuilds with the new context: 2000 + 10 = 2010.
    EXPECT_FLOAT_EQ(crate->GetModelInstance().transforms[0][12], 2010.0f);
    // Even a silent one-unit move makes the next draw rebuild the matrix: 2000 + 11 = 2011.
    crate->SetWorldPosition({11.0f, 20.0f, 30.0f}, true);
    crate->PrepareRender(context.data(), false, true);
    EXPECT_FLOAT_EQ(crate->GetModelInstance().transforms[0][12], 2011.0f);
    // Facing +y puts the x axis at (0, 1, 0); scaled by 2, column 0 becomes 0, 2, 0.
    crate->SetDirection({0.0f, 1.0f, 0.0f}, true);
    crate->PrepareRender(context.data(), false, true);
    EXPECT_FLOAT_EQ(crate->GetModelInstance().transforms[0][0], 0.0f);
    EXPECT_FLOAT_EQ(crate->GetModelInstance().transforms[0][1], 2.0f);
    // Batched: every call went to the world's one batch of the crate's model.
    ASSERT_EQ(world->GetModelBatches().size(), 1u);
    EXPECT_EQ(world->GetModelBatches().begin()->second.transforms.size(), 5u);
}

// The matrix is the engine's product of the context and the placement, its
// first three columns then scaled, to the bit: zeros keep their signs and a
// missing context is the identity.
TEST_F(ObjectTest, TheModelMatrixIsTheEnginesProductToTheBit)
{
    // A look-at view gives a context with rotation as well as translation, so the product is more
    // than an offset.
    Matrix4x4 view = kIdentityMatrix;
    const float eye[3] = {-300.0f, -3000.0f, 800.0f};
    const float target[3] = {0.0f, 0.0f, 0.0f};
    const float up[3] = {0.0f, 0.0f, 1.0f};
    MatrixLookAt(view.data(), eye, target, up);
    Matrix4x4 signedZeros = kIdentityMatrix;
    signedZeros[1] = -0.0f;
    signedZeros[4] = -0.0f;
    signedZeros[12] = -0.0f;
    const struct {
        const float* context;
        engine::Vec3 position;
        engine::Vec3 direction;
    } cases[] = {
        {view.data(), {1234.5f, -678.25f, 0.0f}, {0.8944f, 0.4472f, 0.0f}},
        {view.data(), {-0.0f, 0.0f, -0.0f}, {-1.0f, 0.0f, 0.0f}},
        {signedZeros.data(), {0.0f, -0.0f, 10.0f}, {0.0f, -1.0f, 0.0f}},
        {nullptr, {-65000.0f, 65000.0f, 3.5f}, {0.6f, -0.8f, 0.0f}},
    };
    for (const auto& c : cases) {
        crate->SetWorldPosition(c.position, true);
        crate->SetDirection(c.direction, true);
        crate->PrepareRender(c.context, false, true);

        // The expected matrix is built independently; with no context the engine matrix is left at
        // its default.
        engine::Mat4 context;
        if (c.context)
            std::copy(c.context, c.context + 16, context.m);
        // The placement columns are the three axes and the absolute position. Only their top three
        // rows are written, so the bottom row stays as constructed.
        engine::Mat4 placement;
        const Object::Axes& axes = crate->GetAxes();
        const engine::Vec3 columns[4] = {axes.x, axes.y, axes.z, crate->GetAbsolutePosition()};
        for (int column = 0; column < 4; ++column) {
            placement.m[4 * column] = columns[column].x;
            placement.m[4 * column + 1] = columns[column].y;
            placement.m[4 * column + 2] = columns[column].z;
        }
        engine::Mat4 expected;
        engine::Mat4::multiply(context, placement, &expected);
        const float scale[3] = {2.0f, 3.0f, 4.0f};
        // Entries 0-3, 4-7 and 8-11 are the first three columns, scaled by 2, 3 and 4; the
        // translation column is not scaled.
        for (int i = 0; i < 12; ++i)
            expected.m[i] *= scale[i / 4];
        // memcmp compares bytes, so a flipped zero sign or any rounding difference fails here
        // where a float comparison would pass.
        EXPECT_EQ(std::memcmp(crate->GetModelInstance().transforms[0].data(), expected.m, sizeof(expected.m)), 0)
            << "at " << c.position.x << " " << c.position.y;
    }
}

TEST_F(ObjectTest, TheAbsoluteHeightFlagKeepsZOffTheTerrain)
{
    crate->StorePosition({1.0f, 2.0f, 3.0f});
    ExpectNear(crate->GetAbsolutePosition(), {1.0f, 2.0f, 3.0f});
    // With the flag set, the absolute position stays at the stored 1, 2, 3, as it was without the
    // flag.
    crate->SetFlags(Entity::kFlagAbsoluteHeight);
    ExpectNear(crate->GetAbsolutePosition(), {1.0f, 2.0f, 3.0f});
}

TEST(AxisMath, MatrixFromAxesPutsTheAxesInColumns)
{
    const Matrix4x4 m = MatrixFromAxes({1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12});
    // Column-major: each argument fills four consecutive entries, ending in 0 for the three axes
    // and in 1 for the last.
    const Matrix4x4 expected = {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 1};
    EXPECT_EQ(m, expected);
}

TEST(AxisMath, NormalisingLeavesATinyVectorAlone)
{
    engine::Vec3 v(3.0f, 0.0f, 4.0f);
    NormalizeVec3(v);
    EXPECT_FLOAT_EQ(v.x, 0.6f);
    EXPECT_FLOAT_EQ(v.z, 0.8f);
    // This vector is too short for NormalizeVec3 to scale, so it is returned unchanged rather than
    // set to unit length.
    engine::Vec3 tiny(1e-38f, 0.0f, 0.0f);
    NormalizeVec3(tiny);
    EXPECT_EQ(tiny.x, 1e-38f);
}

} // namespace
