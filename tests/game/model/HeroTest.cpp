/*
 * Checks Hero on the object model fixture. The tests cover experience levels and bounded
 * parameters, weapon skills stored as base parameters, item store slots, the link to a robot,
 * premium minutes, and reading a hero or a quest from a network message. WriteActiveHeader writes
 * the shared active part of such a message. CutsOf turns a written message into every shorter byte
 * prefix, so a test can check that each truncated message is refused. The fixture creates one hero
 * from the Pilot prototype for each test.
 */
#include "tests/game/model/ObjectModelFixture.h"

#include "game/model/Hero.h"
#include "game/model/HeroStats.h"
#include "game/model/Robot.h"
#include "game/model/Quest.h"
#include "game/model/SubjectEvents.h"
#include "game/base/BitStreamStrings.h"
#include "netkit/BitStream.h"

#include "tests/game/ui/UiFixture.h"

#include <gtest/gtest.h>

using namespace object_model_testing;

namespace {

constexpr int32_t kHeroId = 60;
constexpr int32_t kRobotId = 61;
constexpr int32_t kCrateId = 62;
constexpr int32_t kErrandId = 63;

// The active part of a received entity: no name, no position, nation 2,
// durability 90, no place, no variables.
void WriteActiveHeader(netkit::BitStream& stream)
{
    stream.WriteCompressed(static_cast<uint32_t>(0));
    stream.Write(false);
    stream.WriteCompressed(static_cast<uint32_t>(2));
    stream.WriteCompressed(static_cast<uint32_t>(90));
    stream.Write(false);
    stream.Write(false);
}

// Every shorter prefix of the written message as a received one.
std::vector<netkit::BitStream> CutsOf(const netkit::BitStream& written)
{
    std::vector<netkit::BitStream> cuts;
    // Prefixes run from 0 bytes up to one byte short, so the whole message is never among them.
    for (uint32_t bytes = 0; bytes < written.GetNumberOfBytesUsed(); ++bytes)
        cuts.emplace_back(written.GetData(), bytes);
    return cuts;
}

class HeroTest : public ObjectModelTest {
protected:
    HeroTest()
    {
        AddRecords({PrototypeRecord("Hero", kHeroId, "Pilot"), PrototypeRecord("Robot", kRobotId, "Walker").Set("flags", "0x200"),
                    PrototypeRecord("Active", kCrateId, "Crate"), PrototypeRecord("Quest", kErrandId, "Errand")});
        hero = Create<Hero>(GetPrototypeById(kHeroId));
    }

    Hero* hero = nullptr;
};

TEST_F(HeroTest, LevelsFollowTheExperienceTable)
{
    EXPECT_EQ(HeroLevelForExperience(41.9), 1);
    // The threshold is inclusive: 42 reaches level 2, while 41.9 stays at level 1.
    EXPECT_EQ(HeroLevelForExperience(42.0), 2);
    EXPECT_EQ(HeroLevelForExperience(193436483584.0), 180);
    EXPECT_EQ(HeroLevelForExperience(HeroLevelThreshold(180)), 181);

    // Setting the experience also derives the level (3) and the next-level mark.
    hero->SetParam(Hero::kExperience, 300.0, false);
    EXPECT_EQ(hero->GetParam(Hero::kLevel), 3.0);
    // Crossing the next-level mark moves it to the next threshold.
    EXPECT_EQ(hero->GetParam(Hero::kNextLevelExperience), 915.0);
    const double top = HeroLevelThreshold(kLevelTableSize - 1);
    // Experience at or past the top threshold is ignored, so the earlier 300 stays.
    for (double beyond : {top, top * 2}) {
        hero->SetParam(Hero::kExperience, beyond, true);
        EXPECT_EQ(hero->GetParam(Hero::kExperience), 300.0) << beyond;
    }
}

TEST_F(HeroTest, RaisingTheNextLevelMarkGrantsPointsLessTheMark)
{
    hero->SetParam(Hero::kFreePoints, 0, false);
    hero->SetBaseParam(Hero::kMark, 1, false);
    // The first move to threshold 3 grants no points.
    hero->SetParam(Hero::kNextLevelExperience, HeroLevelThreshold(3), false);
    EXPECT_EQ(hero->GetParam(Hero::kFreePoints), 0.0);
    // Three levels at 5 points, less 1 for the mark.
    hero->SetParam(Hero::kNextLevelExperience, HeroLevelThreshold(6), true);
    // Three levels at 5 points, less 1 per level for the mark of 1: 3 × 5 − 3 = 12.
    EXPECT_EQ(hero->GetParam(Hero::kFreePoints), 12.0);
    EXPECT_EQ(hero->GetChangeMask() & (Hero::kFreePoints | Hero::kNextLevelExperience),
              Hero::kFreePoints | Hero::kNextLevelExperience);
    EXPECT_EQ(hero->GetBaseParam(Hero::kMark), 1.0);
    // A second, silent set of the mark leaves it at 1.
    hero->SetBaseParam(Hero::kMark, 7, false);
    EXPECT_EQ(hero->GetBaseParam(Hero::kMark), 1.0);
}

TEST_F(HeroTest, ValuesKeepTheirBounds)
{
    struct Case {
        uint32_t parameter;
        double value;
        double stored;
    };
    const Case cases[] = {
        {Hero::kMoney, 2000000000.0, 2000000000.0},
        {Hero::kMoney, -1.0, 2000000000.0},
        {Hero::kMoney, 2000000001.0, 2000000000.0},
        {Hero::kSecondMoney, 50001.0, 0.0},
        {Hero::kSecondMoney, 50000.0, 50000.0},
        {Hero::kLevel, 300.0, 181.0},
        {Hero::kFreePoints, 400.0, 255.0},
        {Hero::kInsurance, 130.0, 100.0},
        {Hero::kInsurance, -4.0, 0.0},
        {Hero::kTrade, 256.0, 255.0},
        // The cap of the four attributes is 255 until it is raised.
        {Hero::kShield, 280.0, 255.0},
    };
    // The cases run in order on one hero, so a rejected value reads back as the previous one.
    // Money −1 keeps 2000000000, and second money 50001 keeps 0. Other values are clamped, for
    // example insurance to 0..100.
    for (const Case& c : cases) {
        hero->SetParam(c.parameter, c.value, true);
        EXPECT_EQ(hero->GetParam(c.parameter), c.stored) << c.parameter << " " << c.value;
    }
    // Bringing the three other attributes to 255 raises the cap. Shield 280 is then accepted and
    // armour 400 is held at 300.
    for (uint32_t attribute : {Hero::kArmour, Hero::kHold, Hero::kEnergy})
        hero->SetParam(attribute, 255.0, false);
    EXPECT_TRUE(hero->GetStats().attributes.IsCapRaised());
    hero->SetParam(Hero::kShield, 280.0, false);
    EXPECT_EQ(hero->GetParam(Hero::kShield), 280.0);
    hero->SetParam(Hero::kArmour, 400.0, false);
    EXPECT_EQ(hero->GetParam(Hero::kArmour), 300.0);
}

TEST_F(HeroTest, WeaponSkillsAreBaseParametersByKey)
{
    hero->SetBaseParam(64, 915.0, true);
    hero->SetBaseParam(0x4000, 42.0, true);
    hero->SetBaseParam(96, 5.0, true);
    EXPECT_EQ(hero->GetBaseParam(64), 915.0);
    EXPECT_EQ(hero->GetBaseParam(0x4000), 42.0);
    // A key that was never set reads as 0. Key 96 is not stored at all, so only two skills exist.
    EXPECT_EQ(hero->GetBaseParam(128), 0.0);
    EXPECT_EQ(hero->GetBaseParam(96), 0.0);
    EXPECT_EQ(hero->GetStats().attributes.weaponSkills.size(), 2u);
}

TEST_F(HeroTest, AStoreEntryTakesTheFirstFreeIndexAndIsClearedOnLeaving)
{
    std::vector<Active*> crates;
    for (int i = 0; i < 3; ++i)
        crates.push_back(Create<Active>(GetPrototypeById(kCrateId)));
    std::vector<uint32_t>& store = *hero->GetContents(Hero::kPlaceItemStore, 0);
    // Index 1 is left free.
    store = {crates[0]->GetHandle(), 0, crates[2]->GetHandle()};
    ItemPlace place{Hero::kPlaceItemStore, ItemPlace::kAnySlot, 0, hero->GetHandle()};
    ASSERT_EQ(hero->HandleEvent(kEntityEnterContents, reinterpret_cast<intptr_t>(&place),
                                reinterpret_cast<intptr_t>(crates[1])),
              1);
    // With kAnySlot, the entering entity takes the first free index, and that slot is written back
    // into both the place and the entity.
    EXPECT_EQ(place.slot, 1);
    EXPECT_EQ(store[1], crates[1]->GetHandle());
    EXPECT_EQ(crates[1]->GetPlace().slot, 1);

    // A numbered store is made when an entity enters it; the number is a
    // city's server id, however large.
    ItemPlace numbered{Hero::kPlaceItemStore, 4, 2, hero->GetHandle()};
    ASSERT_EQ(hero->HandleEvent(kEntityEnterContents, reinterpret_cast<intptr_t>(&numbered),
                                reinterpret_cast<intptr_t>(crates[0])),
              1);
    // Slot 4 in store 2 grows that store to five entries.
    EXPECT_EQ(hero->GetContents(Hero::kPlaceItemStore, 2)->size(), 5u);
    EXPECT_EQ(*hero->GetContents(Hero::kPlaceAllItemStores, 0), std::vector<uint32_t>{crates[0]->GetHandle()});
    ItemPlace far{Hero::kPlaceItemStore, 0, 0x7FFFFFF, hero->GetHandle()};
    EXPECT_EQ(hero->HandleEvent(kEntityEnterContents, reinterpret_cast<intptr_t>(&far),
                                reinterpret_cast<intptr_t>(crates[2])),
              1);
    // Store 0x7FFFFFF is created with a single entry.
    EXPECT_EQ(*hero->GetContents(Hero::kPlaceItemStore, 0x7FFFFFF), std::vector<uint32_t>{crates[2]->GetHandle()});

    hero->HandleEvent(kEntityLeaveContents, reinterpret_cast<intptr_t>(crates[1]), 0);
    // Leaving clears the slot to 0 rather than erasing it, so the other entries keep their
    // indices.
    EXPECT_EQ(store[1], 0u);
}

TEST_F(HeroTest, ChangesReachTheRobotAndMarkItForRecompute)
{
    auto* robot = Create<Robot>(GetPrototypeById(kRobotId));
    ItemPlace inRobot{ItemPlace::kContents, ItemPlace::kAnySlot, 0, robot->GetHandle()};
    // Moving into the robot's contents links the hero and the robot both ways.
    hero->HandleEvent(kEntityMoveToPlace, reinterpret_cast<intptr_t>(&inRobot), 0);
    ASSERT_EQ(hero->GetRobot(), robot);
    EXPECT_EQ(robot->FindHero(), hero);
    robot->GetParamTable();
    // Reading the parameter table clears the recompute mark.
    EXPECT_FALSE(robot->NeedsRecompute());

    hero->SetParam(Hero::kLevel, 12, true);
    // Level and mark reach the robot at once.
    EXPECT_EQ(robot->GetParam(Robot::kParamLevel), 12.0);
    hero->SetBaseParam(Hero::kMark, 1, true);
    EXPECT_EQ(robot->GetBaseParam(Robot::kBaseParamMark), 1.0);
    robot->GetParamTable();
    hero->SetParam(Hero::kTrade, 40, true);
    hero->FlushChanges();
    // After the flush, the trade change marks the robot for recompute.
    EXPECT_TRUE(robot->NeedsRecompute());
}

TEST_F(HeroTest, ReadsItsStateFromTheNetworkAndRefusesACutMessage)
{
    netkit::BitStream written;
    WriteActiveHeader(written);
    // After the header come three floats (experience 300, then 915 and 12.5) and three compressed
    // words: 5, money 1000 and second money 20. Then come points and insurance as raw bytes, a
    // word 99, the mark, five skills and four attributes.
    written.Write(300.0f);
    written.Write(915.0f);
    written.Write(12.5f);
    for (uint32_t value : {5u, 1000u, 20u})
        written.WriteCompressed(value);
    const uint8_t points = 7;
    const uint8_t insurance = 30;
    written.WriteBits(&points, 8);
    written.WriteBits(&insurance, 8);
    written.Write(static_cast<uint32_t>(99));
    written.WriteCompressed(static_cast<uint8_t>(1));
    for (uint8_t skill : {10, 20, 30, 40, 50})
        written.WriteCompressed(skill);
    for (uint16_t attribute : {100, 110, 120, 130})
        written.WriteCompressed(attribute);
    // Two weapon skills follow, each a key byte and a float. Key 1 reads back as base parameter
    // 128 and key 8 as 0x4000.
    written.WriteCompressed(static_cast<uint8_t>(2));
    written.WriteCompressed(static_cast<uint8_t>(1));
    written.Write(5.0f);
    written.WriteCompressed(static_cast<uint8_t>(8));
    written.Write(7.0f);
    // The flag bit and the premium minutes end the message.
    written.Write(true);
    written.WriteCompressed(static_cast<uint32_t>(600));

    // The stream is built from whole bytes, so the last byte is padded.
    netkit::BitStream received(written.GetData(), written.GetNumberOfBytesUsed());
    ASSERT_TRUE(hero->ReadFromStream(received));
    EXPECT_EQ(hero->GetParam(Hero::kExperience), 300.0);
    // The level is not on the wire. It comes from the experience of 300.
    EXPECT_EQ(hero->GetParam(Hero::kLevel), 3.0);
    EXPECT_EQ(hero->GetParam(Hero::kMoney), 1000.0);
    EXPECT_EQ(hero->GetParam(Hero::kSecondMoney), 20.0);
    EXPECT_EQ(hero->GetParam(Hero::kInsurance), 30.0);
    EXPECT_EQ(hero->GetParam(Hero::kTrade), 30.0);
    EXPECT_EQ(hero->GetParam(Hero::kEnergy), 130.0);
    EXPECT_EQ(hero->GetBaseParam(128), 5.0);
    EXPECT_EQ(hero->GetBaseParam(0x4000), 7.0);
    EXPECT_EQ(hero->GetBaseParam(Hero::kMark), 1.0);
    EXPECT_TRUE(hero->GetFlag());
    EXPECT_EQ(hero->GetPremiumMinutes(), 600u);

    for (netkit::BitStream& cut : CutsOf(written)) {
        Hero* other = Create<Hero>(GetPrototypeById(kHeroId));
        // Each prefix is read into a fresh hero.
        EXPECT_FALSE(other->ReadFromStream(cut)) << cut.GetNumberOfBytesUsed();
    }
}

TEST_F(HeroTest, PremiumTimeRefreshesTheOpenHeroParameters)
{
    ClientScope scope(client);
    game::testing::UiFixture ui(client.dialogManager);
    ui.Declare("ParamsHero", 500, R"(<ParamsHero Id="500" Rect="All" Worker="Recorder"/>)");
    ASSERT_TRUE(ui.Load());
    game::testing::Received().clear();
    // Without the ParamsHero dialog open, a premium change sends no refresh.
    hero->AddPremiumMinutes(5);
    EXPECT_TRUE(game::testing::Received().empty());

    ASSERT_TRUE(ui.manager.OpenDialog("ParamsHero"));
    game::testing::Received().clear();
    hero->AddPremiumMinutes(-5);
    EXPECT_EQ(hero->GetPremiumMinutes(), 0u);
    // With the dialog open, taking all minutes sends one refresh, which the Recorder worker logs.
    EXPECT_EQ(game::testing::Received(), std::vector<std::string>{"500 2 0"});
    // Nothing left to take: ignored, no refresh.
    hero->AddPremiumMinutes(-1);
    EXPECT_EQ(hero->GetPremiumMinutes(), 0u);
    EXPECT_EQ(game::testing::Received().size(), 1u);
    // Taking more than is left leaves none rather than wrapping round.
    hero->AddPremiumMinutes(3);
    hero->AddPremiumMinutes(-5);
    EXPECT_EQ(hero->GetPremiumMinutes(), 0u);
}

TEST_F(HeroTest, AQuestReadsItsTextsAndRefusesACutMessage)
{
    netkit::BitStream written;
    WriteActiveHeader(written);
    BitStreamWriteString(written, "Find the ore");
    BitStreamWriteString(written, "Bring 3 pieces to the gate.");
    netkit::BitStream received(written.GetData(), written.GetNumberOfBytesUsed());
    auto* quest = Create<Quest>(GetPrototypeById(kErrandId));
    ASSERT_TRUE(quest->ReadFromStream(received));
    EXPECT_EQ(quest->GetTitle(), "Find the ore");
    EXPECT_EQ(quest->GetText(), "Bring 3 pieces to the gate.");
    // The nation comes from the active header written before the texts.
    EXPECT_EQ(quest->GetNation(), 2);

    for (netkit::BitStream& cut : CutsOf(written)) {
        auto* other = Create<Quest>(GetPrototypeById(kErrandId));
        EXPECT_FALSE(other->ReadFromStream(cut)) << cut.GetNumberOfBytesUsed();
    }
}

} // namespace
