/*
 * Exercises how a Person behaves on ticks, using a fixture of test prototypes. The tests cover
 * movement with arrival, acceleration and the speed cap, a player's robot walking on after
 * arriving, weapon shots that spawn effects or a rocket, effect suppression, impact height near a
 * tall robot, and bounded attachment nesting. Each test creates persons from ids the constructor
 * registers and sets a PersonAction built by Move or Shoot. It then sends kEntityTick through
 * HandleEvent and reads back the position, action, animation or the entities created during that
 * tick. The records refer to each other by id, so they only resolve as a set.
 */
#include "tests/game/model/ObjectModelFixture.h"

#include "game/model/AnimationList.h"
#include "game/model/OrderRocket.h"
#include "game/model/Person.h"
#include "game/model/PlayerContext.h"
#include "game/model/Robot.h"
#include "game/model/SubjectEvents.h"

#include <gtest/gtest.h>

using namespace object_model_testing;

namespace {

constexpr int32_t kWalkerId = 100;
constexpr int32_t kPlayerRobotId = 101;
constexpr int32_t kBlaster = 102;
constexpr int32_t kLauncher = 103;
constexpr int32_t kShot = 104;
constexpr int32_t kScatter = 105;
constexpr int32_t kImpact = 106;
constexpr int32_t kRocket = 107;
constexpr int32_t kLoop = 108;
constexpr int32_t kPersonSpark = 109;
constexpr int32_t kPersonTall = 110;

// Every mover gets speed 30, which caps the accelerated speed in the first test, and Stay, Walk
// and Shoot animations so GetAnimation can report kWalk or kShoot after a tick.
PrototypeRecord Mover(const char* className, int32_t id, const char* name)
{
    return PrototypeRecord(className, static_cast<uint32_t>(id), name)
        .Set("speed", "30")
        .Set("animation", "\"Stay\" 0 10 1 0")
        .Set("animation", "\"Walk\" 20 30 1 0")
        .Set("animation", "\"Shoot\" 40 44 1 0");
}

// A weapon of a type with its effects: shot, scatter (3 of spread 0.1) and
// impact; the layout puts the type at the twelfth value.
PrototypeRecord Weapon(int32_t id, const char* name, int type)
{
    // The count 3 and spread 0.1 are the sixteenth and seventeenth values, followed by the ids of
    // shot, impact and scatter in that order, though a tick creates them as shot, scatters,
    // impact.
    return PrototypeRecord("Item", static_cast<uint32_t>(id), name)
        .Set("item_kind", "1")
        .Set("values", "1 2 0 0 0 0 0 0 100 0 0 " + std::to_string(type) + " 0 0 0 3 0.1 " +
                           std::to_string(kShot) + " " + std::to_string(kImpact) + " " + std::to_string(kScatter));
}

class PersonTest : public ObjectModelTest {
protected:
    PersonTest()
    {
        // The rocket is a Person with order 5 that the launcher (type 4, no scatter count) spawns
        // along with the impact id; the loop group makes one walker and one spark; the tall robot
        // is 120 high for the aiming test.
        AddRecords({
            Mover("Person", kWalkerId, "Walker"),
            Mover("Robot", kPlayerRobotId, "Player").Set("flags", "0x241"),
            Weapon(kBlaster, "Blaster", 1),
            PrototypeRecord("Effect", kShot, "Shot"),
            PrototypeRecord("Effect", kScatter, "Scatter"),
            PrototypeRecord("Effect", kImpact, "Impact"),
            Mover("Person", kRocket, "Rocket").Set("order", "5"),
            PrototypeRecord("Item", kLauncher, "Launcher").Set("item_kind", "1")
                .Set("values", "1 2 0 0 0 0 0 0 100 0 0 4 0 0 0 0 0 " + std::to_string(kRocket) + " " +
                                   std::to_string(kImpact)),
            PrototypeRecord("Group", kLoop, "Loop").Set("member", std::to_string(kWalkerId) + " 1")
                .Set("member", std::to_string(kPersonSpark) + " 1"),
            PrototypeRecord("Effect", kPersonSpark, "Spark"),
            Mover("Robot", kPersonTall, "Tall").Set("size", "40 40 120"),
        });
    }

    Person* NewPerson(int32_t id, const engine::Vec3& at)
    {
        auto* person = Create<Person>(GetPrototypeById(id));
        person->SetWorldPosition(at, true);
        return person;
    }

    // Packs a move: target in a and b, acceleration in d and the current speed in e, which the
    // tick updates and the tests read back.
    static PersonAction Move(float x, float y, float acceleration, float speed)
    {
        PersonAction action;
        action.kind = PersonAction::kMove;
        action.a = x;
        action.b = y;
        action.d = acceleration;
        action.e = speed;
        return action;
    }

    // The weapon id travels as a float in a; ids used here, up to 123456, are below 2^24 and so
    // stay exact.
    static PersonAction Shoot(int32_t weapon, float x, float y)
    {
        PersonAction action;
        action.kind = PersonAction::kShoot;
        action.a = static_cast<float>(weapon);
        action.b = x;
        action.c = y;
        return action;
    }

    std::vector<int32_t> IdsCreatedByATick(Person& person)
    {
        std::vector<int32_t> ids;
        for (Entity* entity : CreatedDuring([&] { person.HandleEvent(kEntityTick, 0, 0); }))
            ids.push_back(entity->GetPrototype()->GetId());
        return ids;
    }
};

TEST_F(PersonTest, MovesArriveWithinTwentyAndKeepTheSpeedWithoutAcceleration)
{
    // The target (115, 90) is about 18 away, under the arrival distance of 20, so the tick ends
    // the move without stepping: the person stays at (100, 100) and stands.
    Person* near = NewPerson(kWalkerId, {100, 100, 0});
    near->SetAction(Move(115, 90, 1, 5));
    near->HandleEvent(kEntityTick, 0, 0);
    EXPECT_EQ(near->GetPosition().x, 100.0f);
    EXPECT_EQ(near->GetPosition().y, 100.0f);
    EXPECT_EQ(near->GetAction().kind, PersonAction::kStand);

    Person* far = NewPerson(kWalkerId, {100, 100, 0});
    far->SetAction(Move(500, 100, 0, 7));
    far->HandleEvent(kEntityTick, 0, 0);
    EXPECT_FLOAT_EQ(far->GetPosition().x, 107.0f);
    EXPECT_EQ(far->GetAction().e, 7.0f);
    EXPECT_EQ(far->GetAnimation(), Animation::kWalk);

    // Acceleration grows the speed up to the person's speed (30).
    far->SetAction(Move(500, 100, 20, 15));
    // Speed 15 plus acceleration 20 makes 35, capped at 30, so x goes from 107 to 137.
    far->HandleEvent(kEntityTick, 0, 0);
    EXPECT_EQ(far->GetAction().e, 30.0f);
    EXPECT_FLOAT_EQ(far->GetPosition().x, 137.0f);
}

// A speed from the network so large that a step of the arrival walk no longer
// shortens the remaining length ended only by the test's time-out.
TEST_F(PersonTest, AHugeSpeedEndsTheArrivalWalk)
{
    Person* runner = NewPerson(kWalkerId, {100, 100, 0});
    // After one tick at this speed the action is still a move; the test needs only that the tick
    // returns.
    PersonAction move = Move(500, 100, 0, 1.0e30f);
    runner->SetAction(move);
    runner->HandleEvent(kEntityTick, 0, 0);
    EXPECT_EQ(runner->GetAction().kind, PersonAction::kMove);
    // Passing the target within the tick still arrives.
    Person* passer = NewPerson(kWalkerId, {100, 100, 0});
    passer->SetAction(Move(150, 100, 0, 400));
    passer->HandleEvent(kEntityTick, 0, 0);
    EXPECT_EQ(passer->GetAction().kind, PersonAction::kStand);
}

TEST_F(PersonTest, APlayersRobotWalksOnForThreeTicksAfterArriving)
{
    // Made from the Player prototype, the one with flags set; on arrival it switches to
    // kKeepWalking where the walker would stand.
    Person* robot = NewPerson(kPlayerRobotId, {100, 100, 0});
    // A fast move passes the target within the tick and still arrives.
    robot->SetAction(Move(150, 100, 0, 60));
    robot->HandleEvent(kEntityTick, 0, 0);
    ASSERT_EQ(robot->GetAction().kind, PersonAction::kKeepWalking);
    // The arriving tick and these three keep walking; the fifth tick in all returns to kStand.
    for (int i = 0; i < 3; ++i) {
        robot->HandleEvent(kEntityTick, 0, 0);
        EXPECT_EQ(robot->GetAction().kind, PersonAction::kKeepWalking) << i;
    }
    robot->HandleEvent(kEntityTick, 0, 0);
    EXPECT_EQ(robot->GetAction().kind, PersonAction::kStand);
}

TEST_F(PersonTest, ShotsCreateTheirEffectsByWeaponType)
{
    // The blaster, type 1, yields one shot, three scatters from its count of 3 and one impact, and
    // the action falls back to kStand while the Shoot animation shows.
    Person* shooter = NewPerson(kWalkerId, {100, 100, 0});
    shooter->SetAction(Shoot(kBlaster, 400, 100));
    EXPECT_EQ(IdsCreatedByATick(*shooter), (std::vector<int32_t>{kShot, kScatter, kScatter, kScatter, kImpact}));
    EXPECT_EQ(shooter->GetAction().kind, PersonAction::kStand);
    EXPECT_EQ(shooter->GetAnimation(), Animation::kShoot);

    shooter->SetAction(Shoot(kLauncher, 400, 100));
    // The launcher, type 4, spawns only the rocket person; a shooter at (100, 100) aiming at (400,
    // 100) goes straight along x, so the direction is exactly (1, 0).
    std::vector<Entity*> created = CreatedDuring([&] { shooter->HandleEvent(kEntityTick, 0, 0); });
    ASSERT_EQ(created.size(), 1u);
    auto* rocket = static_cast<Person*>(created[0]);
    ASSERT_EQ(rocket->GetOrder().GetKind(), Order::kRocket);
    const auto& order = static_cast<const OrderRocket&>(rocket->GetOrder());
    EXPECT_NEAR(order.GetTarget().x, 400.0f, 10.0f);
    EXPECT_NEAR(order.GetTarget().y, 100.0f, 10.0f);
    EXPECT_EQ(order.GetDirection().x, 1.0f);
    EXPECT_EQ(order.GetDirection().y, 0.0f);
    EXPECT_EQ(order.GetEffect(), static_cast<uint32_t>(kImpact));

    // A weapon id that names no item prototype shoots nothing.
    shooter->SetAction(Shoot(kShot, 400, 100));
    // kShot exists but is an Effect, not an Item; 123456 names no prototype at all.
    EXPECT_TRUE(IdsCreatedByATick(*shooter).empty());
    shooter->SetAction(Shoot(123456, 400, 100));
    EXPECT_TRUE(IdsCreatedByATick(*shooter).empty());
}

// A shot at the ground near a robot hits the robot's middle (half of 120).
TEST_F(PersonTest, AShotNearARobotAimsAtHalfItsHeight)
{
    // Places a shooter 300 left of the target on the same y, fires the blaster and returns the z
    // of the last created entity, the impact in the blaster's order, or -1 if nothing was created.
    const auto impactHeightAt = [&](const engine::Vec3& target) {
        Person* shooter = NewPerson(kWalkerId, {target.x - 300, target.y, 0});
        shooter->SetAction(Shoot(kBlaster, target.x, target.y));
        const std::vector<Entity*> created = CreatedDuring([&] { shooter->HandleEvent(kEntityTick, 0, 0); });
        EXPECT_FALSE(created.empty());
        return created.empty() ? -1.0f : static_cast<Object*>(created.back())->GetPosition().z;
    };
    Person* robot = NewPerson(kPersonTall, {1000, 1000, 0});
    robot->HandleEvent(kEntityPlaced, 0, 0);
    struct Case {
        engine::Vec3 target;
        float height;
    };
    // The second target is 95 off in both x and y and still hits at 60; the third, 110 off in y
    // only, hits the ground; the last is far away.
    const Case cases[] = {
        {{1000, 1000, 0}, 60.0f},
        {{1095, 905, 0}, 60.0f},
        // Outside the square, though in the same cell of the position grid.
        {{1000, 1110, 0}, 0.0f},
        {{3000, 1000, 0}, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(impactHeightAt(c.target), c.height, 10.0f) << c.target.x << " " << c.target.y;
}

TEST_F(PersonTest, DisabledEffectsSpareOnlyThePlayersRobot)
{
    ClientScope scope(client);
    scope.client.settings.disableEffect = true;
    // With effects disabled, another person's shot creates nothing, yet its animation still
    // changes to kShoot.
    Person* other = NewPerson(kWalkerId, {100, 100, 0});
    other->SetAction(Shoot(kBlaster, 400, 100));
    EXPECT_TRUE(IdsCreatedByATick(*other).empty());
    EXPECT_EQ(other->GetAnimation(), Animation::kShoot);

    Active* mine = MakePlayerRobot(scope, GetPrototypeById(kPlayerRobotId), 5);
    auto* robot = static_cast<Person*>(mine);
    robot->SetWorldPosition({100, 100, 0}, true);
    ASSERT_TRUE(IsPlayerRobot(*robot));
    robot->SetAction(Shoot(kBlaster, 400, 100));
    EXPECT_EQ(IdsCreatedByATick(*robot).size(), 5u);
}

TEST_F(PersonTest, AttachmentsFollowAGroupToADepthBound)
{
    // The walker's attachment is a group that makes another walker: the
    // nesting ends at the bound instead of recursing without end.
    auto* looping = const_cast<PersonPrototype*>(GetPrototypeAs<PersonPrototype>(kWalkerId));
    // The shared prototype is changed through const_cast, so every walker created afterwards in
    // this test carries the loop attachment, including those the group itself makes.
    looping->SetAttachment(kLoop);
    Person* person = NewPerson(kWalkerId, {100, 100, 0});
    ASSERT_EQ(person->GetAttachments().size(), 2u);
    size_t persons = 0;
    // Counts persons among all entity slots, skipping empty ones: the first person plus one per
    // nesting level gives kMaxAttachmentDepth + 1.
    for (size_t i = 0; i < manager.GetEntities().GetSize(); ++i) {
        const Entity* entity = manager.GetEntities().GetAt(i);
        persons += entity && entity->IsA(Kind::kPerson) ? 1 : 0;
    }
    EXPECT_EQ(persons, static_cast<size_t>(Person::kMaxAttachmentDepth + 1));

    // Deleting the person deletes what is attached; a destroyed attachment
    // leaves the list.
    Entity* spark = ResolveEntityHandle(person->GetAttachments()[1], world);
    ASSERT_NE(spark, nullptr);
    world->DeleteEntity(spark);
    EXPECT_EQ(person->GetAttachments().size(), 1u);
    Entity* child = ResolveEntityHandle(person->GetAttachments()[0], world);
    world->DeleteEntity(person);
    EXPECT_TRUE(child->IsReleased());
}

} // namespace
