/*
 * Tests the Order family: the idle animation order, the rocket order's flight and arrival effect,
 * the factory mapping kind numbers to classes, each kind's binary body, copying between orders and
 * loading values from XML. The fixture adds effect prototype 204 and a person prototype with three
 * named animation ranges, then creates one person for the orders to drive through Update. The idle
 * test takes the same draw from the shared random-range generator that the order will take. Tests
 * with no world use the plain TEST form.
 */
#include "tests/game/model/ObjectModelFixture.h"

#include "game/base/RandomRange.h"
#include "game/model/Order.h"
#include "game/model/OrderExtract.h"
#include "game/model/OrderMigrate.h"
#include "game/model/OrderMine.h"
#include "game/model/OrderMonster.h"
#include "game/model/OrderRocket.h"
#include "game/model/OrderStayAnim.h"
#include "game/model/OrderTurret.h"
#include "game/model/Person.h"
#include "game/model/SubjectEvents.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

using namespace object_model_testing;

namespace {

class OrderTest : public ObjectModelTest {
protected:
    OrderTest()
    {
        AddRecords({PrototypeRecord("Effect", 204, "Blast").Set("size", "10 10 10")});
        // The person has Stay, Dyn.Stay and Death ranges, so the idle order can switch between the
        // first two and the death check can use the third.
        personPrototype = AddPerson(PrototypeRecord("Person", 50, "Bystander")
                                        .Set("animation", "\"Stay\" 0 10 1 0")
                                        .Set("animation", "\"Dyn.Stay\" 20 40 1 0")
                                        .Set("animation", "\"Death\" 60 80 1 0"));
        person = Create<Person>(personPrototype);
    }

    const PersonPrototype* personPrototype = nullptr;
    Person* person = nullptr;
};

TEST_F(OrderTest, AnIdleOrderPlaysDynStayAtRandomPausesAndStayBetween)
{
    OrderStayAnim idle;
    idle.SetPause(40, 80);
    // Resetting, drawing once and resetting again yields the very draw the order's first Update
    // will consume.
    ResetRandomRange();
    const int draw = RandomDraw();
    ResetRandomRange();
    // The next idle tick is min + (max - min) * draw / 32767: draw 0 gives 40 and draw 32767 gives
    // 80.
    const int32_t next = static_cast<int32_t>(40.0f * static_cast<float>(draw) / 32767.0f + 40.0f);
    ASSERT_GE(next, 40);
    ASSERT_LE(next, 80);

    // At tick 0 the order starts Dyn.Stay at once and schedules the next one.
    person->SetTickCounter(0);
    idle.Update(*person);
    EXPECT_EQ(person->GetAnimation(), Animation::kDynStay);
    EXPECT_EQ(person->GetAction().kind, PersonAction::kDynamicStand);
    EXPECT_EQ(idle.GetNextIdleTick(), next);
    // Every tick before the scheduled one puts the person back into Stay with a plain stand
    // action.
    for (int32_t tick = 1; tick < next; ++tick) {
        person->SetTickCounter(static_cast<uint32_t>(tick));
        idle.Update(*person);
        ASSERT_EQ(person->GetAnimation(), Animation::kStay) << tick;
        ASSERT_EQ(person->GetAction().kind, PersonAction::kStand) << tick;
    }
    person->SetTickCounter(static_cast<uint32_t>(next));
    idle.Update(*person);
    EXPECT_EQ(person->GetAnimation(), Animation::kDynStay);
    // A new pause is drawn, so the next tick falls 40 to 80 ticks after the one that fired.
    EXPECT_GE(idle.GetNextIdleTick(), next + 40);
    EXPECT_LE(idle.GetNextIdleTick(), next + 80);
}

TEST_F(OrderTest, AnIdleOrderDoesNotReplaceDeath)
{
    OrderStayAnim idle;
    idle.SetPause(40, 80);
    person->SetTickCounter(0);
    idle.Update(*person);
    // Death starts after the order's first Update; the Update at tick 1 must leave it playing.
    ASSERT_TRUE(person->PlayAnimation(Animation::kDeath));
    person->SetTickCounter(1);
    idle.Update(*person);
    EXPECT_EQ(person->GetAnimation(), Animation::kDeath);
}

TEST_F(OrderTest, ARocketFliesToItsTargetAndOnArrivalLeavesItsEffect)
{
    // Effect 0 spawns nothing; 204 is the Blast prototype added by the fixture.
    for (const uint32_t effect : {0u, 204u}) {
        SCOPED_TRACE(effect);
        Person* rocket = Create<Person>(personPrototype);
        OrderRocket order;
        order.SetTarget({300.0f, 400.0f, 50.0f});
        order.SetDirection({0.0f, 1.0f, 0.0f});
        order.SetEffect(effect);
        // The first Update only issues a move action to the target's coordinates.
        order.Update(*rocket);
        EXPECT_EQ(order.GetState(), OrderRocket::kFlying);
        EXPECT_EQ(rocket->GetAction().kind, PersonAction::kMove);
        EXPECT_EQ(rocket->GetAction().a, 300.0f);
        EXPECT_EQ(rocket->GetAction().b, 400.0f);
        EXPECT_EQ(rocket->GetAction().c, 50.0f);

        // Still flying: nothing happens.
        EXPECT_TRUE(CreatedDuring([&] { order.Update(*rocket); }).empty());
        EXPECT_FALSE(rocket->IsReleased());

        // Switching the action to stand is what the order reacts to on the next Update. The rocket
        // is released, and for a nonzero effect a blast appears at the target facing the flight
        // direction, (0, 1, 0).
        rocket->SetActionKind(PersonAction::kStand);
        const std::vector<Entity*> spawned = CreatedDuring([&] { order.Update(*rocket); });
        EXPECT_TRUE(rocket->IsReleased());
        if (effect == 0) {
            EXPECT_TRUE(spawned.empty());
            continue;
        }
        ASSERT_EQ(spawned.size(), 1u);
        const auto* blast = static_cast<const Object*>(spawned[0]);
        EXPECT_EQ(blast->GetPosition().x, 300.0f);
        EXPECT_EQ(blast->GetPosition().z, 50.0f);
        EXPECT_FLOAT_EQ(blast->GetAxes().x.y, 1.0f);
        EXPECT_TRUE(blast->IsRegistered());
    }
}

TEST_F(OrderTest, ARocketWhoseEffectIsNoObjectSpawnsNothing)
{
    // Prototype 205 is a plain entity, so the rocket is released but no object is spawned.
    AddRecords({PrototypeRecord("Entity", 205, "NotAnEffect")});
    OrderRocket order;
    order.SetEffect(205);
    order.Update(*person);
    person->SetActionKind(PersonAction::kStand);
    EXPECT_TRUE(CreatedDuring([&] { order.Update(*person); }).empty());
    EXPECT_TRUE(person->IsReleased());
}

TEST(Order, KindsMakeTheirClassesAndOthersAPlainOrder)
{
    // Numbers 2 to 8 make an order of that kind, while 0, 1, 9 and -1 all give kind 0. Only kind 3
    // has a third word, 4.
    const struct {
        int32_t number;
        int32_t kind;
        int32_t thirdWord;
    } cases[] = {
        {0, 0, 0}, {1, 0, 0}, {2, 2, 0}, {3, 3, 4}, {4, 4, 0}, {5, 5, 0},
        {6, 6, 0}, {7, 7, 0}, {8, 8, 0}, {9, 0, 0}, {-1, 0, 0},
    };
    for (const auto& c : cases) {
        const std::unique_ptr<Order> order = Order::Create(c.number);
        EXPECT_EQ(order->GetKind(), c.kind) << c.number;
        EXPECT_EQ(order->GetThirdWord(), c.thirdWord) << c.number;
    }
    OrderMonster monster;
    monster.SetState(3);
    // After Reset the monster's state is 0 and its stay-to-walk value is 0.5, while its third word
    // is still 4.
    monster.Reset(3);
    EXPECT_EQ(monster.GetState(), 0);
    EXPECT_EQ(monster.GetThirdWord(), 4);
    EXPECT_EQ(monster.GetValues().stayToWalk, 0.5f);
}

TEST(Order, EachKindReadsItsOwnBodyFromAFile)
{
    // The body sizes in bytes: the next field read is the sentinel.
    const struct {
        int32_t kind;
        uint32_t bytes;
    } cases[] = {{0, 4}, {2, 16}, {3, 40}, {4, 8}, {5, 8}, {6, 36}, {7, 12}, {8, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        ByteWriter out;
        // The body words hold 57, 58 and so on, then 0xDEADBEEF. Every kind's first word, the
        // state, reads 57, and a cursor at the body's size shows the word after it was left
        // unread.
        for (uint32_t i = 0; i < c.bytes / 4; ++i)
            out.U32(57 + i);
        out.U32(0xDEADBEEF);
        FileBuffer file;
        ASSERT_TRUE(file.Assign(out.Bytes().data(), out.Bytes().size()));
        const std::unique_ptr<Order> order = Order::Create(c.kind);
        order->ReadFromFile(file);
        EXPECT_EQ(file.GetCursor(), c.bytes);
        EXPECT_EQ(order->GetState(), 57);
    }
}

TEST(Order, AMonsterFromAFileRestartsItsCounterAt10)
{
    ByteWriter out;
    // The ten words are state 1, then 57 in the counter's place, stay-to-walk 0.25, radii 900 and
    // 800, target 12, centre 1 2 3 and range radius 650. The counter still comes out as 10.
    out.U32(1).U32(57).F32(0.25f).U32(900).U32(800).U32(12).F32(1).F32(2).F32(3).U32(650);
    FileBuffer file;
    ASSERT_TRUE(file.Assign(out.Bytes().data(), out.Bytes().size()));
    OrderMonster monster;
    monster.ReadFromFile(file);
    EXPECT_EQ(monster.GetValues().counter, 10);
    EXPECT_EQ(monster.GetValues().stayToWalk, 0.25f);
    EXPECT_EQ(monster.GetValues().radiusStayToAttack, 900);
    EXPECT_EQ(monster.GetValues().radiusAttackToStay, 800);
    EXPECT_EQ(monster.GetValues().targetId, 12);
    EXPECT_EQ(monster.GetValues().centre[2], 3.0f);
    EXPECT_EQ(monster.GetRangeRadius(), 650);

    // A file cut inside the body leaves the later fields as they were.
    FileBuffer cut;
    // Ten bytes cover the state, the next word and half of stay-to-walk. So state 1 is read, while
    // stay-to-walk and the first radius keep their defaults, 0.5 and 2000.
    ASSERT_TRUE(cut.Assign(out.Bytes().data(), 10));
    OrderMonster short_;
    short_.ReadFromFile(cut);
    EXPECT_EQ(short_.GetState(), 1);
    EXPECT_EQ(short_.GetValues().stayToWalk, 0.5f);
    EXPECT_EQ(short_.GetValues().radiusStayToAttack, 2000);
}

TEST(Order, CopiesTakeTheOwnFieldsOnlyFromTheSameKind)
{
    OrderMine mine;
    mine.SetState(6);
    ByteWriter out;
    out.U32(6).U32(11).U32(22);
    FileBuffer file;
    ASSERT_TRUE(file.Assign(out.Bytes().data(), out.Bytes().size()));
    // The mine reads state 6, counter 11 and attack radius 22 from its three words.
    mine.ReadFromFile(file);

    OrderTurret turret;
    // Copying across kinds takes only the shared state; the turret keeps its default attack
    // radius.
    turret.CopyFrom(mine);
    EXPECT_EQ(turret.GetState(), 6);
    EXPECT_EQ(turret.GetAttackRadius(), OrderTurret::kDefaultAttackRadius);

    OrderMine copy;
    // Between two mines the kind's own fields are copied as well.
    copy.CopyFrom(mine);
    EXPECT_EQ(copy.GetCounter(), 11);
    EXPECT_EQ(copy.GetAttackRadius(), 22);

    OrderRocket rocket;
    rocket.SetTarget({1, 2, 3});
    rocket.SetEffect(99);
    OrderRocket rocketCopy;
    // Between two rockets the target and the effect are copied.
    rocketCopy.CopyFrom(rocket);
    EXPECT_EQ(rocketCopy.GetTarget().y, 2.0f);
    EXPECT_EQ(rocketCopy.GetEffect(), 99u);
}

TEST(Order, XmlValuesOfMissingElementsAreZero)
{
    tinyxml2::XMLDocument document;
    // Values are read leniently: a leading space in State, a leading plus in AttackRadius and
    // exponent form in Accel all give numbers. A missing Value attribute or a Z that is not a
    // number gives 0.
    ASSERT_EQ(document.Parse(R"(<Order State=" 7">
        <Counter Value="33"/>
        <RadiusStayToAttack Value="1500"/>
        <RadiusAttackToStay/>
        <TargetId Index="-4"/>
        <CenterRange X="1.5" Y="-2" Z="oops"/>
        <Pause Min="40" Max="80"/>
        <AttackRadius Value="+12"/>
        <Accel Value="2.5e1"/>
    </Order>)"),
              tinyxml2::XML_SUCCESS);
    const tinyxml2::XMLElement* element = document.RootElement();

    OrderMonster monster;
    monster.LoadFromXml(element);
    EXPECT_EQ(monster.GetState(), 7);
    EXPECT_EQ(monster.GetValues().counter, 33);
    // No "StayToWalk": 0, not the default 0.5.
    EXPECT_EQ(monster.GetValues().stayToWalk, 0.0f);
    EXPECT_EQ(monster.GetValues().radiusStayToAttack, 1500);
    EXPECT_EQ(monster.GetValues().radiusAttackToStay, 0);
    EXPECT_EQ(monster.GetValues().targetId, -4);
    EXPECT_EQ(monster.GetValues().centre[0], 1.5f);
    EXPECT_EQ(monster.GetValues().centre[1], -2.0f);
    EXPECT_EQ(monster.GetValues().centre[2], 0.0f);
    // Nothing in the element sets the range radius, so it is 0.
    EXPECT_EQ(monster.GetRangeRadius(), 0);

    OrderStayAnim idle;
    idle.LoadFromXml(element);
    // The idle order takes its next idle tick from the same Counter element, 33, and its pause
    // from Pause Min and Max.
    EXPECT_EQ(idle.GetNextIdleTick(), 33);
    EXPECT_EQ(idle.GetPauseMin(), 40);
    EXPECT_EQ(idle.GetPauseMax(), 80);

    OrderTurret turret;
    turret.LoadFromXml(element);
    EXPECT_EQ(turret.GetAttackRadius(), 12);
    OrderRocket rocket;
    rocket.LoadFromXml(element);
    // Accel 2.5e1 reads as 25.
    EXPECT_EQ(rocket.GetAcceleration(), 25.0f);
    OrderExtract extract;
    extract.LoadFromXml(element);
    // The extract order also takes its counter from Counter.
    EXPECT_EQ(extract.GetCounter(), 33);

    // An element without any child: every value 0, the mine's defaults too.
    tinyxml2::XMLDocument empty;
    ASSERT_EQ(empty.Parse("<Order/>"), tinyxml2::XML_SUCCESS);
    OrderMine mine;
    mine.LoadFromXml(empty.RootElement());
    EXPECT_EQ(mine.GetCounter(), 0);
    EXPECT_EQ(mine.GetAttackRadius(), 0);
    EXPECT_EQ(mine.GetState(), 0);
}

} // namespace
