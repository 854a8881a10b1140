/*
 * Checks the model side of Robot: how parameters combine the prototype, working installed items,
 * item modifiers and the boarded hero, and which changes ask for a recompute. It also covers smoke
 * and teleport effects, timed states, slot rules and install requests on the wire, requirement and
 * equip checks, and, in RobotEquipmentTest, equipping from prototype lists, robot name
 * registration and the world's robot sets. The helpers put a hero or item into a robot by sending
 * kEntityMoveToPlace with an ItemPlace, and SmokeOf reads the prototype ids of the robot's live
 * attachments. After changing a hero or item, the tests call MarkForRecompute before reading
 * ApplyModifiers again.
 */
#include "tests/game/model/ObjectModelFixture.h"

#include "game/base/StringHash.h"
#include "game/model/Effect.h"
#include "game/model/Hero.h"
#include "game/model/Item.h"
#include "game/model/ItemPrototype.h"
#include "game/model/Robot.h"
#include "game/model/RobotPrototype.h"
#include "game/model/SubjectEvents.h"
#include "game/world/WorldManager.h"

#include "tests/support/LogCapture.h"
#include "tests/support/RecordingObserver.h"

#include "tests/support/SentRequests.h"

#include <gtest/gtest.h>

#include <bit>

using namespace object_model_testing;

namespace {

// Prototype ids for the records below. kEngineeringSkill is also the id the Needs group asks for,
// with 20.
constexpr int32_t kRobotWalker = 80;
constexpr int32_t kRobotMonster = 81;
constexpr int32_t kPilotId = 82;
constexpr int32_t kPlate = 83;
constexpr int32_t kRobotGun = 84;
constexpr int32_t kTrader = 85;
constexpr int32_t kUpgrade = 86;
constexpr int32_t kNeeds = 87;
constexpr int32_t kRobotOre = 88;
constexpr int32_t kEngineeringSkill = 3001;
constexpr int32_t kTeleportGlow = 89;

class RobotTest : public ObjectModelTest {
protected:
    RobotTest()
    {
        // Walker has max durability 200, armour base 100, speed 12 and robot case 2; Monster has
        // only the armour base. Plate adds 40 through its values. Trader's two bonuses and
        // Armoured's one act on parameters 5 and 21. The teleport composite lists the glow twice
        // around an entry with id 0, and two glows are expected from it.
        AddRecords({
            PrototypeRecord("Entity", kEngineeringSkill, "Ex_HeroSkillEngineering"),
            PrototypeRecord("Effect", Robot::kHeavySmoke, "SmokeHeavy").Set("duration", "0"),
            PrototypeRecord("Effect", Robot::kLightSmoke, "SmokeLight").Set("duration", "0"),
            PrototypeRecord("Robot", kRobotWalker, "Walker").Set("flags", "0x200").Set("max_durability", "200")
                .Set("armour_base", "100").Set("speed", "12").Set("robot_case", "2"),
            PrototypeRecord("Robot", kRobotMonster, "Monster").Set("armour_base", "100"),
            PrototypeRecord("Hero", kPilotId, "Pilot"),
            PrototypeRecord("Item", kPlate, "Plate").Set("item_kind", "10").Set("slot_category", "8")
                .Set("values", "40"),
            PrototypeRecord("Item", kRobotGun, "Gun").Set("item_kind", "1").Set("slot_category", "1"),
            PrototypeRecord("Modifier", kTrader, "Trader").Set("bonus", "5 2 100").Set("bonus", "5 1 30"),
            PrototypeRecord("Modifier", kUpgrade, "Armoured").Set("bonus", "21 1 10"),
            PrototypeRecord("Group", kNeeds, "Needs").Set("member", "3001 20").Set("member", "88 3"),
            PrototypeRecord("Item", kRobotOre, "Ore").Set("item_kind", "13"),
            PrototypeRecord("Group", Robot::kTeleportComposite, "Teleport")
                .Set("member", std::to_string(kTeleportGlow) + " 1")
                .Set("member", "0")
                .Set("member", std::to_string(kTeleportGlow) + " 1"),
            PrototypeRecord("Effect", kTeleportGlow, "TeleportGlow").Set("attached", "1").Set("duration", "0"),
        });
    }

    Robot* NewRobot(int32_t id = kRobotWalker) { return Create<Robot>(GetPrototypeById(id)); }

    // Boards the pilot as contents of the robot, in any slot.
    Hero* Board(Robot& robot)
    {
        auto* hero = Create<Hero>(GetPrototypeById(kPilotId));
        Put(robot, *hero, ItemPlace::kContents, ItemPlace::kAnySlot);
        return hero;
    }

    // kind chooses between the main and second slot lists, and slot is the index within that list.
    Item* Install(Robot& robot, int32_t prototype, int slot, int32_t kind = Robot::kPlaceSlots)
    {
        auto* item = Create<Item>(GetPrototypeById(prototype));
        Put(robot, *item, kind, slot);
        return item;
    }

    // The place lives on the stack and is passed by address as the event's first argument, so it
    // is valid only during this call. The handler's result is returned unchanged.
    static int Put(Robot& robot, Active& active, int32_t kind, int32_t slot)
    {
        ItemPlace place{kind, slot, 0, robot.GetHandle()};
        return active.HandleEvent(kEntityMoveToPlace, reinterpret_cast<intptr_t>(&place), 0);
    }

    // Unresolvable handles and released entities are skipped, so the list holds only live
    // attachments. It names every attachment, whether smoke or not.
    std::vector<int32_t> SmokeOf(const Robot& robot)
    {
        std::vector<int32_t> ids;
        for (uint32_t handle : robot.GetAttachments()) {
            const Entity* entity = ResolveEntityHandle(handle, world);
            if (entity && !entity->IsReleased())
                ids.push_back(entity->GetPrototype()->GetId());
        }
        return ids;
    }
};

TEST_F(RobotTest, ParametersComeFromPrototypeItemsAndHero)
{
    Robot* robot = NewRobot();
    // Speed comes straight from the prototype record.
    EXPECT_EQ(robot->GetParam(Robot::kParamSpeed), 12.0);
    // Without a hero: skills 0, factors 1.
    for (int skill = 3; skill <= 14; ++skill)
        EXPECT_EQ(robot->ApplyModifiers(skill, 0.0, 1), 0.0) << skill;
    for (int factor = 15; factor <= 19; ++factor)
        EXPECT_EQ(robot->ApplyModifiers(factor, 0.0, 1), 1.0) << factor;
    // With no items or hero, 21 and 28 read the prototype's armour base and max durability.
    EXPECT_EQ(robot->ApplyModifiers(21, 0.0, 1), 100.0);
    EXPECT_EQ(robot->ApplyModifiers(28, 0.0, 1), 200.0);
    EXPECT_EQ(robot->ApplyModifiers(0, 5.0, 1), 5.0);
    EXPECT_EQ(robot->ApplyModifiers(1, 5.0, 1), 0.0);
    EXPECT_EQ(robot->ApplyModifiers(32, 0.0, 1), 100.0);

    // Slot 20 takes the plate, an item of slot category 8.
    Item* plate = Install(*robot, kPlate, 20);
    plate->AddModifier(kUpgrade, 1);
    // Only an item that still works counts.
    EXPECT_EQ(robot->ApplyModifiers(21, 0.0, 0), 140.0);
    // Armour is the base 100 plus the plate's 40; the last argument 1 also adds Armoured's 10.
    EXPECT_EQ(robot->ApplyModifiers(21, 0.0, 1), 150.0);
    // At durability 1 the plate stops working, and after the recompute the armour falls back to
    // the base 100.
    plate->SetParam(Active::kParamDurability, 1, false);
    robot->MarkForRecompute();
    EXPECT_EQ(robot->ApplyModifiers(21, 0.0, 1), 100.0);

    Hero* hero = Board(*robot);
    hero->SetParam(Hero::kTrade, 240, false);
    hero->SetParam(Hero::kArmour, 100, false);
    hero->SetParam(Hero::kWeapon, 100, false);
    // Durability 50 makes the plate work again, so its 40 and its modifiers count once more.
    plate->SetParam(Active::kParamDurability, 50, false);
    plate->AddModifier(kTrader, 1);
    robot->MarkForRecompute();
    // 240 doubled is 480, plus 30, capped at 500.
    EXPECT_EQ(robot->ApplyModifiers(5, 0.0, 1), 500.0);
    // Without modifiers, the trade skill is the hero's 240 as set.
    EXPECT_EQ(robot->ApplyModifiers(5, 0.0, 0), 240.0);
    // Factor 15 comes out at 2.5 with this hero, and it scales the 140 of base plus plate.
    EXPECT_FLOAT_EQ(robot->ApplyModifiers(15, 0.0, 1), 2.5f);
    EXPECT_FLOAT_EQ(robot->ApplyModifiers(21, 0.0, 0), 140.0f * 2.5f);
    // The modifier adds to the armour after the skill factor.
    EXPECT_FLOAT_EQ(robot->ApplyModifiers(21, 0.0, 1), 140.0f * 2.5f + 10.0f);
}

TEST_F(RobotTest, DefenceUpgradesRaiseTheSkillToTheCapAtMost)
{
    Robot* robot = NewRobot();
    Hero* hero = Board(*robot);
    hero->SetParam(Hero::kArmour, 240, false);
    robot->MarkForRecompute();
    // Without the upgrade variable, the hero's 240 is taken as it is.
    EXPECT_EQ(robot->ApplyModifiers(11, 0.0, 1), 240.0);
    robot->GetVariables().Set(StringHash("use_max_upgrade_hero_defence"), 1);
    robot->MarkForRecompute();
    // With use_max_upgrade_hero_defence set, 240 rises only to 255, the cap, while the shield's
    // 100 below rises to 150.
    EXPECT_EQ(robot->ApplyModifiers(11, 0.0, 1), 255.0);
    hero->SetParam(Hero::kShield, 100, false);
    robot->MarkForRecompute();
    EXPECT_EQ(robot->ApplyModifiers(12, 0.0, 1), 150.0);
}

TEST_F(RobotTest, OnlyAChangeWithoutParameterEightAsksForARecompute)
{
    Robot* robot = NewRobot();
    robot->GetParamTable();
    robot->SetParam(Robot::kParam8, 5, true);
    robot->FlushChanges();
    // Parameter 8 changed with notify, yet no recompute is asked for.
    EXPECT_FALSE(robot->NeedsRecompute());
    EXPECT_EQ(robot->GetParam(Robot::kParam8), 5.0);
    // A negative value is held at 0.
    robot->SetParam(Robot::kParam8, -5, true);
    EXPECT_EQ(robot->GetParam(Robot::kParam8), 0.0);
    robot->FlushChanges();
    EXPECT_FALSE(robot->NeedsRecompute());
    // Any other parameter, here the clan, asks for a recompute after the flush.
    robot->SetParam(Robot::kParamClan, 9, true);
    robot->FlushChanges();
    EXPECT_TRUE(robot->NeedsRecompute());
}

TEST_F(RobotTest, SmokeFollowsTheDurability)
{
    Robot* robot = NewRobot();
    struct Case {
        int durability;
        std::vector<int32_t> smoke;
    };
    // Durability out of 200. 90 gives light smoke, and repeating it must not add a second. 50
    // gives heavy smoke in place of the light. 120 clears the smoke and 119 brings light back, so
    // light smoke starts below 60 per cent.
    const Case cases[] = {
        {90, {Robot::kLightSmoke}}, {90, {Robot::kLightSmoke}}, {50, {Robot::kHeavySmoke}},
        {120, {}},                  {119, {Robot::kLightSmoke}},
    };
    for (const Case& c : cases) {
        robot->SetParam(Active::kParamDurability, c.durability, false);
        robot->HandleEvent(kEntityTick, 0, 0);
        EXPECT_EQ(SmokeOf(*robot), c.smoke) << c.durability;
    }
    // The monster's record has no max durability, and it stays smokeless even at 1.
    Robot* monster = NewRobot(kRobotMonster);
    monster->SetParam(Active::kParamDurability, 1, false);
    monster->HandleEvent(kEntityTick, 0, 0);
    EXPECT_TRUE(SmokeOf(*monster).empty());
}

TEST_F(RobotTest, ATimedStateCountsDownAndIsAnnounced)
{
    Robot* robot = NewRobot();
    std::vector<std::string> log;
    game::testing::RecordingObserver observer(robot, "robot", log);
    // The observer receives the state and the milliseconds. 2000 ms at 40 ms a tick makes 50
    // ticks, both remaining and total.
    robot->HandleEvent(kEntityRobotState, Robot::kExtraction, 2000);
    EXPECT_EQ(observer.lastA, Robot::kExtraction);
    EXPECT_EQ(observer.lastB, 2000);
    EXPECT_EQ(robot->GetTimedStateTicks(), 50);
    EXPECT_EQ(robot->GetTimedStateTotal(), 50);
    robot->HandleEvent(kEntityTick, 0, 0);
    EXPECT_EQ(robot->GetTimedStateTicks(), 49);
    // A new state replaces the count, and even 10 ms gives one tick.
    robot->HandleEvent(kEntityRobotState, Robot::kNoState, 10);
    EXPECT_EQ(robot->GetTimedStateTicks(), 1);
}

TEST_F(RobotTest, TeleportationShowsItsCompositeForTheStatesDuration)
{
    Robot* robot = NewRobot();
    robot->SetWorldPosition({300, 200, 0}, true);
    // The composite's two glow members become two attachments at the robot's position. Each lives
    // 50 ticks, the length of the state.
    robot->HandleEvent(kEntityRobotState, Robot::kTeleportation, 2000);
    ASSERT_EQ(SmokeOf(*robot), (std::vector<int32_t>{kTeleportGlow, kTeleportGlow}));
    std::vector<Effect*> parts;
    for (uint32_t handle : robot->GetAttachments())
        parts.push_back(static_cast<Effect*>(ResolveEntityHandle(handle, world)));
    for (Effect* part : parts) {
        EXPECT_EQ(part->GetLife(), 50);
        EXPECT_TRUE(part->IsRegistered());
        EXPECT_EQ(part->GetPosition().x, 300.0f);
        EXPECT_EQ(part->GetPosition().y, 200.0f);
    }
    // The parts follow the robot.
    robot->SetWorldPosition({700, 200, 0}, true);
    EXPECT_EQ(parts[1]->GetPosition().x, 700.0f);
    // A state that follows teleportation ends them.
    robot->HandleEvent(kEntityRobotState, Robot::kNoState, 0);
    EXPECT_TRUE(robot->GetAttachments().empty());
    for (Effect* part : parts)
        EXPECT_TRUE(part->IsReleased());

    // Only a robot without a state starts it; a short state still runs a tick.
    Robot* drilling = NewRobot();
    // Extraction is already running, so the teleport state adds no glow.
    drilling->HandleEvent(kEntityRobotState, Robot::kExtraction, 2000);
    drilling->HandleEvent(kEntityRobotState, Robot::kTeleportation, 2000);
    EXPECT_TRUE(SmokeOf(*drilling).empty());
    Robot* brief = NewRobot();
    // 10 ms is less than one tick, yet the glows still live for 1.
    brief->HandleEvent(kEntityRobotState, Robot::kTeleportation, 10);
    ASSERT_EQ(brief->GetAttachments().size(), 2u);
    EXPECT_EQ(static_cast<Effect*>(ResolveEntityHandle(brief->GetAttachments()[0], world))->GetLife(), 1);
}

TEST_F(RobotTest, SlotsTakeItemsAndRefuseIndicesBeyondThem)
{
    Robot* robot = NewRobot();
    Item* plate = Install(*robot, kPlate, 20);
    // Installed slots hold item handles by index.
    EXPECT_EQ(robot->GetInstalledSlots()[20], plate->GetHandle());
    EXPECT_EQ(robot->GetSlotItem(20), plate);
    EXPECT_EQ(robot->GetSlotItem(23), nullptr);
    // An item in the second slots is not usable, but GetSlotItem still returns it.
    Item* second = Install(*robot, kPlate, 21, Robot::kPlaceSecondSlots);
    EXPECT_FALSE(second->IsUsable());
    EXPECT_EQ(robot->GetSlotItem(21), second);

    engine::testing::LogCapture logs;
    Item* stray = Create<Item>(GetPrototypeById(kPlate));
    // kSlotCount is one past the last slot. The move is refused, the slot list keeps its 23
    // entries, the item stays out of the robot and exactly one line is logged.
    Put(*robot, *stray, Robot::kPlaceSlots, Robot::kSlotCount);
    EXPECT_EQ(robot->GetInstalledSlots().size(), 23u);
    EXPECT_NE(stray->GetPlace().container, robot->GetHandle());
    EXPECT_EQ(logs.lines().size(), 1u);

}

TEST_F(RobotTest, InstallRequestsPickTheFirstFreeSlotOfTheCategory)
{
    // Requests name global entities only.
    for (int32_t id : {kRobotWalker, kPlate}) {
        auto* prototype = const_cast<EntityPrototype*>(GetPrototypeById(id));
        prototype->SetFlags(prototype->GetFlags() | EntityPrototype::kFlagGlobal);
    }
    Robot* robot = NewRobot();
    Install(*robot, kPlate, 20);
    Item* plate = Create<Item>(GetPrototypeById(kPlate));
    // The server knows them: the request names them by server id.
    robot->SetServerId(700);
    plate->SetServerId(701);
    game::testing::SentRequests sent;
    // Slot 20 already holds a plate, so the first free slot of its category is 21, sent as 22.
    ASSERT_TRUE(robot->RequestInstallItem(plate, 0, 4));
    ASSERT_EQ(sent.messages.size(), 1u);
    // 218: destination container, kind (4 bits), index + 1, item, amount.
    struct Move {
        uint32_t container = 0;
        uint8_t kind = 0;
        uint32_t index = 0;
        uint32_t item = 0;
        uint32_t amount = 0;
    };
    // Reads the fields in the order they are written: the kind takes 4 bits, and every other field
    // is a compressed integer.
    auto decode = [](const std::vector<uint8_t>& message) {
        Move move;
        netkit::BitStream body = game::testing::SentRequests::Body(message);
        body.ReadCompressed(move.container);
        body.ReadBits(&move.kind, 4);
        body.ReadCompressed(move.index);
        body.ReadCompressed(move.item);
        body.ReadCompressed(move.amount);
        return move;
    };
    const Move install = decode(sent.messages[0]);
    EXPECT_EQ(sent.messages[0][0], 218);
    EXPECT_EQ(install.container, 700u);
    EXPECT_EQ(install.kind, Robot::kPlaceSlots);
    EXPECT_EQ(install.index, 22u);
    EXPECT_EQ(install.item, 701u);
    EXPECT_EQ(install.amount, 1u);

    // Once 21 holds an item in the second slots, the first form of the request is refused. The
    // other two argument forms are checked next.
    Install(*robot, kPlate, 21, Robot::kPlaceSecondSlots);
    EXPECT_FALSE(robot->RequestInstallItem(plate, 0, 4));
    EXPECT_TRUE(robot->RequestInstallItem(plate, 1, 20));
    // No index: sent as 0.
    EXPECT_EQ(decode(sent.messages.back()).index, 0u);
    EXPECT_FALSE(robot->RequestInstallItem(plate, 2, 20));
    // Category 1 maps to four slots and category 7 to four others.
    EXPECT_EQ(Robot::SlotsOfCategory(1), (std::vector<int>{8, 9, 18, 19}));
    EXPECT_EQ(Robot::SlotsOfCategory(7), (std::vector<int>{14, 15, 16, 17}));
}

TEST_F(RobotTest, RequirementsAskTheHeroAndTheCargo)
{
    Robot* robot = NewRobot();
    Item* ore = Create<Item>(GetPrototypeById(kRobotOre));
    // The ore is carried as contents, stacked 3, the count the Needs group asks for.
    Put(*robot, *ore, ItemPlace::kContents, ItemPlace::kAnySlot);
    ore->SetParam(Item::kParamStack, 3, false);
    // Without a hero the skill requirement fails.
    EXPECT_FALSE(robot->MeetsRequirements(kNeeds));
    Hero* hero = Board(*robot);
    hero->SetParam(Hero::kEngineering, 19, false);
    EXPECT_FALSE(robot->MeetsRequirements(kNeeds));
    hero->SetParam(Hero::kEngineering, 20, false);
    EXPECT_TRUE(robot->MeetsRequirements(kNeeds));
    // Two ore is one short of the 3 needed.
    ore->SetParam(Item::kParamStack, 2, false);
    EXPECT_FALSE(robot->MeetsRequirements(kNeeds));
    // An item id is not a group, so the check fails. It also fails for 0 and for an id with no
    // prototype.
    EXPECT_FALSE(robot->MeetsRequirements(kRobotOre));
    EXPECT_FALSE(robot->MeetsRequirements(0));
    EXPECT_FALSE(robot->MeetsRequirements(4000));
}

TEST_F(RobotTest, EquipRulesTakeTheRobotCaseTheHeroLevelAndTheWeaponSkill)
{
    // A bare ItemPrototype stored under id 90, so the test can set its fields directly.
    auto owned = std::make_unique<ItemPrototype>();
    ItemPrototype* prototype = owned.get();
    prototype->SetId(90);
    manager.GetPrototypes().Store(std::move(owned));
    Item* item = Create<Item>(prototype);
    Robot* robot = NewRobot();
    Robot* monster = NewRobot(kRobotMonster);

    // Case 1 fits the monster, whose record has no robot case, but not the case-2 Walker.
    prototype->SetRobotCase(1);
    EXPECT_TRUE(RobotCanEquipItem(*monster, *item));
    EXPECT_FALSE(RobotCanEquipItem(*robot, *item));
    prototype->SetRobotCase(2);
    // Without a hero the minimum level is not checked; boarding the hero makes the level count and
    // the item is refused.
    prototype->SetMinHeroLevel(50);
    EXPECT_TRUE(RobotCanEquipItem(*robot, *item));
    Hero* hero = Board(*robot);
    EXPECT_FALSE(RobotCanEquipItem(*robot, *item));
    hero->SetParam(Hero::kLevel, 100, false);
    // With level 100 and no robot case, the item is allowed.
    prototype->SetRobotCase(ItemPrototype::kNoRobotCase);
    EXPECT_TRUE(RobotCanEquipItem(*robot, *item));

    struct Case {
        int32_t type;
        int32_t second;
        int32_t fourth;
        uint8_t minimum;
        uint32_t skill;
        double experience;
        bool allowed;
    };
    // Each row sets the weapon's words 8, 1 and 3, the minimum level and one skill's experience.
    // Neighbouring rows differ by one to mark each edge; for example, at type 0 and minimum 3, 259
    // passes and 258 fails.
    const Case cases[] = {
        {0, 0, 0, 3, 128, 259.0, true},    {0, 0, 0, 3, 128, 258.0, false},
        {2, 0, 0, 40, 512, 0.0, true},     {2, 0, 0, 41, 512, 0.0, false},
        {3, 0, 0, 2, 256, 42.0, true},     {4, 1, 2, 6, 2048, 0.0, true},
        {4, 1, 2, 7, 2048, 0.0, false},    {4, 2, 2, 2, 1024, 42.0, true},
        {4, 2, 2, 2, 2048, 42.0, false},   {6, 0, 0, 2, 64, 0.0, false},
        {7, 0, 0, 40, 0x4000, 0.0, true},  {8, 0, 0, 41, 4096, 68605376.0, true},
        {9, 0, 0, 41, 8192, 0.0, false},   {5, 0, 0, 99, 64, 0.0, true},
        {1, 0, 0, 99, 64, 0.0, true},
    };
    prototype->SetItemKind(ItemPrototype::kWeapon);
    for (const Case& c : cases) {
        // Clears every skill from 64 to 0x4000, doubling each step, so only the row's skill has
        // experience.
        for (uint32_t skill = 64; skill <= 0x4000; skill <<= 1)
            hero->SetBaseParam(skill, 0.0, false);
        hero->SetBaseParam(c.skill, c.experience, false);
        prototype->SetWord(8, c.type);
        prototype->SetWord(1, c.second);
        prototype->SetWord(3, c.fourth);
        prototype->SetMinHeroLevel(c.minimum);
        EXPECT_EQ(RobotCanEquipItem(*robot, *item), c.allowed) << c.type << " " << int(c.minimum);
    }
    // The weapon rules do not apply to an armour item.
    prototype->SetItemKind(ItemPrototype::kArmour);
    EXPECT_TRUE(RobotCanEquipItem(*robot, *item));
}

// Robots with equipment lists: item prototypes of the slot classes 1 to 8
// (ids 301 to 308), the default prototype as an armour plate, and lists
// made of group records "id slot chance argument".
class RobotEquipmentTest : public RobotTest {
protected:
    static constexpr int32_t kArmoury = 90;
    static constexpr int32_t kKit = 91;
    static constexpr int32_t kChancyKit = 92;
    static constexpr int32_t kBare = 93;
    static constexpr int32_t kNoKit = 94;
    static constexpr int32_t kWrongKit = 95;
    static constexpr int32_t kChancy = 96;
    static constexpr int32_t kClass = 300;

    // Kit has three class-1 items, one each of classes 2 to 6, and one default-prototype entry.
    // ChancyKit mixes a modifier, an entry for slot 9 and three chance entries. NoKit names 97,
    // which has no record, and WrongKit names an item rather than a group.
    RobotEquipmentTest()
    {
        std::vector<PrototypeRecord> records{
            PrototypeRecord("Robot", kArmoury, "Armoury").Set("flags", "0x201").Set("equipment", "91"),
            PrototypeRecord("Robot", kChancy, "Chancy").Set("flags", "0x201").Set("equipment", "92"),
            PrototypeRecord("Robot", kBare, "Bare").Set("flags", "0x201"),
            PrototypeRecord("Robot", kNoKit, "NoKit").Set("flags", "0x201").Set("equipment", "97"),
            PrototypeRecord("Robot", kWrongKit, "WrongKit").Set("flags", "0x201").Set("equipment", "301"),
            PrototypeRecord("Item", PrototypesManager::kDefaultId, "Default").Set("item_kind", "10")
                .Set("slot_category", "8"),
            PrototypeRecord("Group", kKit, "Kit").Set("member", Entry(301, -1, 1.0f)).Set("member", Entry(301, -1, 1.0f))
                .Set("member", Entry(301, -1, 1.0f)).Set("member", Entry(302, -1, 1.0f))
                .Set("member", Entry(303, -1, 1.0f)).Set("member", Entry(304, -1, 1.0f))
                .Set("member", Entry(305, -1, 1.0f)).Set("member", Entry(306, -1, 1.0f))
                .Set("member", Entry(0, -1, 1.0f)),
            // The modifier is no item and draws nothing; the entry for slot
            // 9 draws 0.514 and is skipped; then 0.176, 0.309 and 0.535
            // meet the chances 0.18, 0.3 and 0.54.
            PrototypeRecord("Group", kChancyKit, "ChancyKit").Set("member", Entry(85, -1, 1.0f))
                .Set("member", Entry(301, 9, 1.0f)).Set("member", Entry(301, -1, 0.18f))
                .Set("member", Entry(301, -1, 0.3f)).Set("member", Entry(301, -1, 0.54f)),
        };
        // Each class prototype gets a slot_category equal to its class number.
        for (int32_t itemClass = 1; itemClass <= 8; ++itemClass)
            records.push_back(PrototypeRecord("Item", kClass + itemClass, "Class" + std::to_string(itemClass))
                                  .Set("item_kind", "10").Set("slot_category", std::to_string(itemClass)));
        AddRecords(records);
    }

    // An equipment entry as a group member record: the slot as its amount,
    // the chance's bits as its third value, creation argument 0.
    static std::string Entry(int32_t id, int32_t slot, float chance)
    {
        // bit_cast writes the float's exact bits as an unsigned integer in the third field.
        return std::to_string(id) + " " + std::to_string(slot) + " "
            + std::to_string(std::bit_cast<uint32_t>(chance)) + " 0";
    }

    // The prototype id of the item in each second slot (0: none).
    std::vector<int32_t> SecondSlotPrototypes(const Robot& robot)
    {
        std::vector<int32_t> ids;
        for (uint32_t handle : robot.GetSecondSlots()) {
            // Handle 0 marks an empty slot and is not resolved.
            const Entity* entity = handle ? ResolveEntityHandle(handle, world) : nullptr;
            ids.push_back(entity ? entity->GetPrototype()->GetId() : 0);
        }
        return ids;
    }
};

TEST_F(RobotEquipmentTest, ItemsGoToTheSlotsOfTheirClass)
{
    Robot* robot = NewRobot(kArmoury);
    ResetRandomRange();
    // CreatedDuring collects every entity made while equipping.
    const std::vector<Entity*> created = CreatedDuring([&] { EXPECT_TRUE(world->EquipFromPrototype(*robot)); });
    // Three class-1 items for two slots; classes 6 and 7 have none.
    EXPECT_EQ(created.size(), 9u);
    // Nine items are created but eight are placed: class 1 fills only slots 8 and 9.
    std::vector<int32_t> expected(Robot::kSlotCount, 0);
    expected[8] = expected[9] = kClass + 1;
    expected[4] = kClass + 2;
    expected[10] = kClass + 3;
    expected[0] = kClass + 4;
    expected[2] = kClass + 5;
    // Id 0 stands for the default prototype.
    expected[20] = PrototypesManager::kDefaultId;
    EXPECT_EQ(SecondSlotPrototypes(*robot), expected);
    // Equipping fills only the second slots; every main slot stays empty.
    for (int slot = 0; slot < Robot::kSlotCount; ++slot)
        EXPECT_EQ(robot->GetInstalledSlots()[static_cast<size_t>(slot)], 0u) << slot;
}

TEST_F(RobotEquipmentTest, EachItemEntryDrawsItsChanceFromTheSharedGenerator)
{
    Robot* robot = NewRobot(kChancy);
    ResetRandomRange();
    const std::vector<Entity*> created = CreatedDuring([&] { EXPECT_TRUE(world->EquipFromPrototype(*robot)); });
    // 0.176 is under 0.18 and 0.535 is under 0.54, but 0.309 is over 0.3, so two of the three
    // chance entries make an item.
    EXPECT_EQ(created.size(), 2u);
    std::vector<int32_t> expected(Robot::kSlotCount, 0);
    expected[8] = expected[9] = kClass + 1;
    EXPECT_EQ(SecondSlotPrototypes(*robot), expected);
    // Four entries drew: the next draw is the fifth of the run.
    EXPECT_EQ(RandomDraw(), 31051);
}

TEST_F(RobotEquipmentTest, ARobotWithoutAUsableListGetsNothing)
{
    // No equipment list, a list id with no record, and an id that names an item rather than a
    // group: each returns false and creates nothing.
    for (int32_t id : {kBare, kNoKit, kWrongKit}) {
        Robot* robot = NewRobot(id);
        const std::vector<Entity*> created = CreatedDuring([&] { EXPECT_FALSE(world->EquipFromPrototype(*robot)); });
        EXPECT_TRUE(created.empty()) << id;
    }
}

TEST_F(RobotEquipmentTest, AReceivedRobotIsEquippedAndNamed)
{
    WorldManager& names = manager;
    Robot* rex = NewRobot(kArmoury);
    rex->SetName("Rex");
    ResetRandomRange();
    // Receiving the robot equips it from its list, asks for a recompute and registers its name.
    rex->HandleEvent(kEntityNetworkCreated, 0, 0);
    EXPECT_TRUE(rex->NeedsRecompute());
    EXPECT_EQ(SecondSlotPrototypes(*rex)[20], PrototypesManager::kDefaultId);
    Robot* twin = NewRobot(kBare);
    twin->SetName("Rex");
    // A second robot under a name already taken is not registered.
    twin->HandleEvent(kEntityNetworkCreated, 0, 0);
    Robot* unnamed = NewRobot(kBare);
    // Without a name of its own, the robot is registered under its prototype's name, Bare.
    unnamed->HandleEvent(kEntityNetworkCreated, 0, 0);
    const std::map<std::string, Robot*> expected{{"Rex", rex}, {"Bare", unnamed}};
    EXPECT_EQ(names.GetRobotNames(), expected);

    // A robot entered under its prototype's name leaves under it too; the
    // twin that never got in takes nothing with it.
    world->DeleteEntity(unnamed);
    world->DeleteEntity(twin);
    EXPECT_EQ(names.GetRobotNames(), (std::map<std::string, Robot*>{{"Rex", rex}}));
    // Renamed since: the entry still goes with the robot.
    rex->SetName("Max");
    world->DeleteEntity(rex);
    EXPECT_TRUE(names.GetRobotNames().empty());
    // Registering and then unregistering by name leaves the table empty: the unnamed robot enters
    // as Bare and leaves under that name.
    names.RegisterRobotName(*NewRobot(kBare));
    names.UnregisterRobotName("Bare");
    EXPECT_TRUE(names.GetRobotNames().empty());
}

TEST_F(RobotEquipmentTest, PlacedRobotsJoinTheWorldsRobotSetsByTheirFlags)
{
    // Marked and Plain differ only by byte14; Bare, the player robot here, has flags of its own.
    AddRecords({
        PrototypeRecord("Robot", 98, "Marked").Set("flags", "0x1").Set("byte14", "1"),
        PrototypeRecord("Robot", 99, "Plain").Set("flags", "0x1"),
    });
    Robot* player = NewRobot(kBare);
    Robot* marked = NewRobot(98);
    Robot* plain = NewRobot(99);
    // Robots join the sets on the placed event.
    for (Robot* robot : {player, marked, plain})
        robot->HandleEvent(kEntityPlaced, 0, 0);
    EXPECT_EQ(world->GetFlaggedRobots(), std::set<Robot*>{player});
    EXPECT_EQ(world->GetMarkedRobots(), std::set<Robot*>{marked});
    // Deleting a robot removes it from whichever set it joined.
    world->DeleteEntity(marked);
    world->DeleteEntity(player);
    EXPECT_TRUE(world->GetFlaggedRobots().empty());
    EXPECT_TRUE(world->GetMarkedRobots().empty());
}

} // namespace
