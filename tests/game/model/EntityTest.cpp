/*
 * Checks the entity kind hierarchy, the prototype factory and store, and the way Entity tracks
 * changes, names and copies itself. Kind codes are hexadecimal with one digit per level, and IsA
 * is an unsigned range test against a class code and its width. The factory maps each known
 * prototype code to a prototype whose instances carry that code plus 0x10000000. The accessor
 * fixture fills the shared store held by the factory singleton and destroys the singleton
 * afterwards. The change tests use a small Entity subclass with tracked parameters and an observer
 * that records every event it receives.
 */
#include "game/model/AbstractFactory.h"
#include "game/model/DepositPrototype.h"
#include "game/model/Entity.h"
#include "game/model/ItemPrototype.h"
#include "game/model/ObserverDestroy.h"
#include "game/model/PrototypesManager.h"
#include "game/model/RobotPrototype.h"
#include "game/model/SubjectEvents.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>

namespace {

TEST(Entity, RobotPassesTheTestsOfItsAncestorsOnly)
{
    // The instance code is the robot prototype's code 0x11112000 plus 0x10000000, as the factory
    // test below checks for every prototype.
    const std::unique_ptr<Entity> robot = RobotPrototype().CreateInstance();
    EXPECT_EQ(robot->KindCode(), 0x21112000u);
    EXPECT_TRUE(robot->IsRobot());
    EXPECT_TRUE(robot->IsA(Kind::kPerson));
    EXPECT_TRUE(robot->IsA(Kind::kActive));
    EXPECT_TRUE(robot->IsObject());
    EXPECT_TRUE(robot->IsA(Kind::kEntity));
    // Only classes on the robot's own chain pass. A class off that chain fails even where it sits
    // near the robot in the hierarchy.
    EXPECT_FALSE(robot->IsA(Kind::kHero));
    EXPECT_FALSE(robot->IsItem());
    EXPECT_FALSE(robot->IsLocation());
    EXPECT_FALSE(robot->IsA(Kind::kModifier));
}

TEST(Entity, KindWidthIsOneDigitPerLevelBelowTheClass)
{
    // Each level down divides the width by 16, so a class covers every code that shares its
    // leading digits.
    EXPECT_EQ(Kind::Width(Kind::kEntity), 0x10000000u);
    EXPECT_EQ(Kind::Width(Kind::kObject), 0x1000000u);
    EXPECT_EQ(Kind::Width(Kind::kActive), 0x100000u);
    EXPECT_EQ(Kind::Width(Kind::kItem), 0x10000u);
    EXPECT_EQ(Kind::Width(Kind::kRobot), 0x1000u);
    // The range test is unsigned: a code below the class is not in it.
    EXPECT_FALSE(Kind::IsA(0x21000000u, Kind::kActive));
    // Worked range test, taking the item class code as 0x21140000: 0x2114FFFF − 0x21140000 =
    // 0xFFFF, which is below the width 0x10000, so the code is inside. 0x21150000 gives exactly
    // 0x10000, so it is outside.
    EXPECT_TRUE(Kind::IsA(0x2114FFFFu, Kind::kItem));
    EXPECT_FALSE(Kind::IsA(0x21150000u, Kind::kItem));
}

TEST(AbstractFactory, KnowsExactlyTheSeventeenPrototypeCodes)
{
    // Every prototype code starts with the digit 1, and its instances start with the digit 2.
    const uint32_t known[] = {0x10000000, 0x11000000, 0x11100000, 0x11110000, 0x11111000, 0x11112000,
                              0x11120000, 0x11130000, 0x11140000, 0x11150000, 0x11160000, 0x11200000,
                              0x11300000, 0x11400000, 0x11500000, 0x11600000, 0x12000000};
    const AbstractFactory& factory = AbstractFactory::GetInstance();
    for (const uint32_t code : known) {
        // Tags any failure in this iteration with the code under test.
        SCOPED_TRACE(code);
        const std::unique_ptr<EntityPrototype> prototype = factory.CreatePrototype(code);
        ASSERT_NE(prototype, nullptr);
        EXPECT_EQ(prototype->KindCode(), code);
        // Each makes instances of its twin entity class.
        EXPECT_EQ(prototype->CreateInstance()->KindCode(), code + 0x10000000u);
    }
    // The rejected codes include zero, an instance code with leading 2, the next code past each
    // known run of siblings, and a known code with a stray low digit. Lookup must therefore match
    // exactly, not by range.
    const uint32_t unknown[] = {0x0, 0x1, 0x20000000, 0x21112000, 0x11113000, 0x11170000, 0x11700000,
                                0x13000000, 0x11100001, 0x72000000, 0xFFFFFFFF};
    for (const uint32_t code : unknown)
        EXPECT_EQ(factory.CreatePrototype(code), nullptr) << std::hex << code;
}

// The checked values show that the default flags are set per class rather than shared: the root
// and 0x12000000 start at 0, while the other classes start at 0x40 or 0x41.
TEST(AbstractFactory, ConstructorDefaultsOfFlagsFollowTheClass)
{
    const AbstractFactory& factory = AbstractFactory::GetInstance();
    EXPECT_EQ(factory.CreatePrototype(0x10000000)->GetFlags(), 0u);
    EXPECT_EQ(factory.CreatePrototype(0x11000000)->GetFlags(), 0x40u);
    EXPECT_EQ(factory.CreatePrototype(0x11400000)->GetFlags(), 0x40u);
    EXPECT_EQ(factory.CreatePrototype(0x11112000)->GetFlags(), 0x41u);
    EXPECT_EQ(factory.CreatePrototype(0x11200000)->GetFlags(), 0x41u);
    EXPECT_EQ(factory.CreatePrototype(0x11300000)->GetFlags(), 0x41u);
    EXPECT_EQ(factory.CreatePrototype(0x12000000)->GetFlags(), 0u);
}

// SetUp clears the shared store and puts in a deposit under id 17 and an item under the default
// id. TearDown destroys the factory singleton, so the next test does not see these prototypes.
class PrototypeAccessor : public ::testing::Test {
protected:
    void SetUp() override
    {
        PrototypesManager& store = AbstractFactory::GetInstance().GetPrototypesManager();
        store.Clear();
        auto deposit = std::make_unique<DepositPrototype>();
        deposit->SetId(17);
        // Store takes ownership of the prototype through the moved unique_ptr.
        store.Store(std::move(deposit));
        auto item = std::make_unique<ItemPrototype>();
        item->SetId(PrototypesManager::kDefaultId);
        store.Store(std::move(item));
    }
    void TearDown() override { AbstractFactory::DestroyInstance(); }
};

TEST_F(PrototypeAccessor, ChecksTheIdAndTheClass)
{
    // GetPrototypeAs returns the prototype only if the id is stored and the prototype is of the
    // requested class or one derived from it. The deposit passes as an ActivePrototype but not as
    // an ItemPrototype.
    EXPECT_NE(GetPrototypeAs<DepositPrototype>(17), nullptr);
    EXPECT_NE(GetPrototypeAs<ActivePrototype>(17), nullptr);
    EXPECT_EQ(GetPrototypeAs<ItemPrototype>(17), nullptr);
    // 0 stands for the default prototype, which here is an item.
    EXPECT_EQ(GetPrototypeAs<ItemPrototype>(0), GetPrototypeById(PrototypesManager::kDefaultId));
    EXPECT_EQ(GetPrototypeAs<DepositPrototype>(0), nullptr);
    // With the root prototype's code as the kind, the class check cannot fail, so a null result
    // here comes only from the id: negative, too large, all ones, or 18 just past the stored 17.
    for (const int64_t id : {int64_t{-1}, int64_t{4000}, int64_t{0xFFFFFFFF}, int64_t{18}})
        EXPECT_EQ(GetPrototypeOfKind(id, EntityPrototype::kCode), nullptr) << id;
    // Unlike GetPrototypeAs, GetPrototypeById does not treat 0 as the default.
    EXPECT_EQ(GetPrototypeById(0), nullptr);
    // An unknown or negative id gives null here. It does not fall back to the default prototype.
    EXPECT_EQ(GetPrototypeOrDefault(4000), nullptr);
    EXPECT_EQ(GetPrototypeOrDefault(-1), nullptr);
}

// A test kind with two parameters, bits 2 and 4, and a second-mask one.
class ParamEntity : public Entity {
public:
    // Parameter numbers double as change-mask bits. Any parameter other than 2 or 4 reads as 0.
    double GetParam(uint32_t parameter) const override
    {
        return parameter == 2 ? _durability : parameter == 4 ? _amount : 0.0;
    }
    // SetTracked stores the converted value. When notify is set and the value differs, it ORs the
    // given bit into the first change mask, which FlushChanges later sends.
    void SetParam(uint32_t parameter, double value, bool notify) override
    {
        if (parameter == 2)
            SetTracked(_durability, ParamToInt(value), 2u, notify);
        else if (parameter == 4)
            SetTracked(_amount, ParamToInt(value), 4u, notify);
    }
    // Base parameters use the second change mask through SetTracked2, so bit 8 here is kept apart
    // from the bits 2 and 4 above.
    void SetBaseParam(uint32_t parameter, double value, bool notify) override
    {
        if (parameter == 8)
            SetTracked2(_level, ParamToInt(value), 8u, notify);
    }

private:
    int32_t _durability = 0;
    int32_t _amount = 0;
    int32_t _level = 0;
};

// Constructed with a subject, this observer receives that subject's notifications, as the tests
// show, and appends each one in order.
struct ChangeLog : ObserverDestroy {
    using ObserverDestroy::ObserverDestroy;
    void OnNotify(int event, intptr_t a, intptr_t b) override { events.push_back({event, a, b}); }
    struct Seen {
        int event;
        intptr_t a;
        intptr_t b;
        // The defaulted comparison lets EXPECT_EQ compare whole records.
        bool operator==(const Seen&) const = default;
    };
    std::vector<Seen> events;
};

// Setters with notify only collect bits. FlushChanges then sends a single kEntityChanged event
// with a = 2|4 = 6 from the first mask and b = 8 from the second, and clears both masks.
TEST(Entity, NotifyingSettersCollectBitsForOneFlush)
{
    ParamEntity entity;
    ChangeLog log(&entity);
    entity.SetParam(2, 50.0, true);
    entity.SetParam(4, 7.0, true);
    entity.SetBaseParam(8, 3.0, true);
    EXPECT_TRUE(log.events.empty());
    entity.FlushChanges();
    ASSERT_EQ(log.events.size(), 1u);
    EXPECT_EQ(log.events[0], (ChangeLog::Seen{kEntityChanged, 6, 8}));
    EXPECT_EQ(entity.GetChangeMask(), 0u);
    EXPECT_EQ(entity.GetChangeMask2(), 0u);
    EXPECT_EQ(entity.GetParam(2), 50.0);

    // The same value again, or a silent change, sends nothing.
    entity.SetParam(2, 50.0, true);
    // With notify false, the value changes but no bit is collected.
    entity.SetParam(4, 9.0, false);
    entity.FlushChanges();
    EXPECT_EQ(log.events.size(), 1u);
    EXPECT_EQ(entity.GetParam(4), 9.0);

    // A zero mask sends nothing. A nonzero mask is sent at once, without a flush, and the other
    // mask is reported as 0.
    entity.NotifyChanged(0);
    entity.NotifyChanged2(0);
    EXPECT_EQ(log.events.size(), 1u);
    entity.NotifyChanged(0x400);
    entity.NotifyChanged2(0x10);
    EXPECT_EQ(log.events[1], (ChangeLog::Seen{kEntityChanged, 0x400, 0}));
    EXPECT_EQ(log.events[2], (ChangeLog::Seen{kEntityChanged, 0, 0x10}));
}

// ParamToInt truncates toward zero, for example −7.9 to −7. It saturates at the int32 limits, maps
// NaN to 0 and maps infinity to the maximum.
TEST(Entity, ParameterValuesBecomeIntegersWithoutOverflow)
{
    struct Case {
        double value;
        int32_t stored;
    };
    const Case cases[] = {
        {2000000000.0, 2000000000},
        {-7.9, -7},
        {7.9, 7},
        {1e12, std::numeric_limits<int32_t>::max()},
        {-1e12, std::numeric_limits<int32_t>::min()},
        {std::numeric_limits<double>::quiet_NaN(), 0},
        {std::numeric_limits<double>::infinity(), std::numeric_limits<int32_t>::max()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Entity::ParamToInt(c.value), c.stored) << c.value;
}

TEST(Entity, EmptyNameShowsThePrototypesName)
{
    EntityPrototype prototype;
    prototype.SetId(12);
    prototype.SetName("Sentry");
    Entity entity;
    EXPECT_EQ(entity.GetDisplayName(), "");
    // After ApplyTo links the prototype, an empty own name shows the prototype's name. A nonempty
    // name set later takes precedence.
    prototype.ApplyTo(entity, 0);
    EXPECT_EQ(entity.GetDisplayName(), "Sentry");
    entity.SetName("Bob");
    EXPECT_EQ(entity.GetDisplayName(), "Bob");

    entity.SetServerId(42);
    entity.SetHandle(0x80000003);
    // The fields are fixed width. The server id is right-aligned, the display name is padded, and
    // the handle is printed as eight hex digits.
    EXPECT_EQ(entity.DebugString(),
              "id      42 pr  12                           Sentry cl   42 index 80000003");
}

TEST(Entity, CopyToTakesTheEntityPartWithoutTheTransientFlags)
{
    EntityPrototype prototype;
    Entity source;
    // 0x2000 | 0x270 | 0x1 = 0x2271. The copy keeps 0x2001, so CopyTo drops the 0x270 bits.
    source.SetFlags(0x2000 | 0x270 | 0x1);
    source.SetServerId(9);
    source.SetName("Crate");
    source.SetPrototype(&prototype);
    Entity copy;
    source.CopyTo(copy);
    EXPECT_EQ(copy.GetFlags(), 0x2001u);
    EXPECT_EQ(copy.GetServerId(), 9);
    EXPECT_EQ(copy.GetName(), "Crate");
    // The prototype pointer is shared, and the handle is not copied, so the copy keeps 0.
    EXPECT_EQ(copy.GetPrototype(), &prototype);
    EXPECT_EQ(copy.GetHandle(), 0u);
}

} // namespace
