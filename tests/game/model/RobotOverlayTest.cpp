#include "tests/game/model/ObjectModelFixture.h"

#include "game/app/LocalDateTime.h"
#include "game/app/RandomRange.h"
#include "game/app/StringHash.h"
#include "game/model/EntityDisabled.h"
#include "game/model/PlayerContext.h"
#include "game/model/Robot.h"

#include <gtest/gtest.h>

using namespace object_model_testing;

namespace {

constexpr int32_t kWalker = 90;
constexpr int32_t kScout = 91;
constexpr int32_t kMonster = 92;
constexpr int32_t kWreck = 93;
constexpr int32_t kStone = 94;

LocalDateTime FirstOfApril()
{
    LocalDateTime date;
    date.year = 2015;
    date.month = 4;
    date.day = 1;
    return date;
}

LocalDateTime SecondOfApril()
{
    LocalDateTime date = FirstOfApril();
    date.day = 2;
    return date;
}

class RobotOverlayTest : public ObjectModelTest {
protected:
    RobotOverlayTest()
    {
        AddRecords({
            PrototypeRecord("Robot", kWalker, "Walker").Set("flags", "0x241").Set("max_durability", "200")
                .Set("animation", "\"Stay\" 0 10 1 0").Set("animation", "\"Walk\" 20 30 1 0"),
            PrototypeRecord("Robot", kScout, "Scout").Set("flags", "0x241").Set("robot_case", "1"),
            PrototypeRecord("Robot", kMonster, "Monster").Set("max_durability", "200"),
            PrototypeRecord("Robot", kWreck, "Wreck").Set("flags", "0x441").Set("max_durability", "200"),
            PrototypeRecord("Object", kStone, "Stone"),
        });
    }

    ~RobotOverlayTest() override { SetLocalDateTimeSource(nullptr); }

    Robot* NewRobot(int32_t id = kWalker) { return Create<Robot>(GetPrototypeById(id)); }

    static void Hide(Robot& robot) { robot.GetVariables().Set(StringHash("use_invisible"), 1); }
};

TEST_F(RobotOverlayTest, AnInvisibleRobotHidesOnlyWhileItStands)
{
    ClientScope scope(client);
    Robot* robot = NewRobot();
    EXPECT_FALSE(robot->IsInvisible());
    Hide(*robot);
    EXPECT_TRUE(robot->IsInvisible());
    // "Stay" still hides; walking shows.
    ASSERT_TRUE(robot->PlayAnimation(1));
    EXPECT_TRUE(robot->IsInvisible());
    ASSERT_TRUE(robot->PlayAnimation(2));
    EXPECT_FALSE(robot->IsInvisible());
    robot->SetAnimation(0);

    robot->GetVariables().Set(StringHash("use_invisible"), 2);
    EXPECT_FALSE(robot->IsInvisible());
    Hide(*robot);

    robot->SetParty(true);
    EXPECT_FALSE(robot->IsInvisible());
    robot->SetParty(false);

    client.interface.selectedHandle = robot->GetHandle();
    EXPECT_FALSE(robot->IsInvisible());
    client.interface.selectedHandle = 0;
    EXPECT_TRUE(robot->IsInvisible());

    // The player's own robot is never hidden from the player, and a scout
    // sees the others.
    Active* own = MakePlayerRobot(scope, GetPrototypeById(kWalker), 7);
    Hide(*static_cast<Robot*>(own));
    EXPECT_FALSE(static_cast<Robot*>(own)->IsInvisible());
    EXPECT_TRUE(robot->IsInvisible());
    Active* scout = MakePlayerRobot(scope, GetPrototypeById(kScout), 8);
    ASSERT_EQ(GetPlayerRobot(), scout);
    EXPECT_FALSE(robot->IsInvisible());
}

TEST_F(RobotOverlayTest, DamageTextsAreColouredByTheirSizeAndKeepTheNewestTen)
{
    SetLocalDateTimeSource(SecondOfApril);
    Robot* robot = NewRobot();
    const struct {
        int32_t difference;
        const char* text;
        uint8_t red, green, blue;
    } cases[] = {
        {0, "+0", 100, 250, 100},       {25, "+25", 100, 250, 100},  {-1, "-1", 255, 150, 150},
        {-1000, "-1000", 255, 150, 150}, {-1001, "-1001", 255, 0, 0},
    };
    for (const auto& c : cases) {
        robot->AddDamageText(c.difference, false);
        const RobotDamageTexts::Entry& newest = robot->GetDamageTexts().GetEntries().front();
        EXPECT_EQ(newest.text, c.text);
        EXPECT_EQ(newest.colour[0], c.red) << c.text;
        EXPECT_EQ(newest.colour[1], c.green) << c.text;
        EXPECT_EQ(newest.colour[2], c.blue) << c.text;
    }
    for (int i = 1; i <= 6; ++i)
        robot->AddDamageText(-i * 10, false);
    const auto& entries = robot->GetDamageTexts().GetEntries();
    ASSERT_EQ(entries.size(), RobotDamageTexts::kMaxEntries);
    EXPECT_EQ(entries.front().text, "-60");
    // "+0", the first, was dropped for the eleventh.
    EXPECT_EQ(entries.back().text, "+25");
}

TEST_F(RobotOverlayTest, ANotifiedDurabilityChangeFloatsAndRisesAway)
{
    SetLocalDateTimeSource(SecondOfApril);
    Robot* robot = NewRobot();
    robot->SetParam(Active::kParamDurability, 150.0, true);
    ASSERT_EQ(robot->GetDamageTexts().Size(), 1u);
    EXPECT_EQ(robot->GetDamageTexts().GetEntries().front().text, "-50");
    // Without notify nothing floats.
    robot->SetParam(Active::kParamDurability, 100.0, false);
    EXPECT_EQ(robot->GetDamageTexts().Size(), 1u);

    // Each tick it rises by a 25th of its height plus one, and goes past 50.
    float last = 0.0f;
    int ticks = 0;
    while (robot->GetDamageTexts().Size() == 1u && ticks < 100) {
        robot->HandleEvent(kEntityTick, 0, 0);
        ++ticks;
        if (robot->GetDamageTexts().Size() == 1u) {
            const float offset = robot->GetDamageTexts().GetEntries().front().offset;
            EXPECT_FLOAT_EQ(offset, last + last / 25.0f + 1.0f);
            last = offset;
        }
    }
    EXPECT_EQ(robot->GetDamageTexts().Size(), 0u);
    EXPECT_GT(last, 40.0f);
    EXPECT_LE(last, RobotDamageTexts::kRiseLimit);
}

TEST_F(RobotOverlayTest, OnTheFirstOfAprilADestroyedMonsterSometimesJokes)
{
    SetLocalDateTimeSource(FirstOfApril);
    Robot* monster = NewRobot(kMonster);
    Robot* walker = NewRobot(kWalker);
    const std::vector<std::string> jokes = {"Б У м", "Б Д Ы Щ", "Б А Б А Х Х Х", "т Ы д Ы щ", "б з д Ы н ь", "Ч п о н ь к"};
    int jokesSeen = 0;
    int numbersSeen = 0;
    for (int i = 0; i < 40; ++i) {
        // Replay the generator to know what this draw gives.
        ResetRandomRange();
        for (int skip = 0; skip < i; ++skip)
            RandomDraw();
        const bool expectJoke = RandomRange(0, 100) >= 51;
        ResetRandomRange();
        for (int skip = 0; skip < i; ++skip)
            RandomDraw();
        monster->AddDamageText(-200, true);
        const RobotDamageTexts::Entry& newest = monster->GetDamageTexts().GetEntries().front();
        const bool isJoke = std::find(jokes.begin(), jokes.end(), newest.text) != jokes.end();
        EXPECT_EQ(isJoke, expectJoke) << i;
        if (isJoke) {
            ++jokesSeen;
            EXPECT_EQ(newest.colour[0], 255);
            EXPECT_EQ(newest.colour[1], 255);
            EXPECT_EQ(newest.colour[2], 255);
        } else {
            ++numbersSeen;
            EXPECT_EQ(newest.text, "-200");
        }
    }
    EXPECT_GT(jokesSeen, 0);
    EXPECT_GT(numbersSeen, 0);

    // Never for a robot of players, a living monster or a repair.
    ResetRandomRange();
    walker->AddDamageText(-200, true);
    monster->AddDamageText(-200, false);
    monster->AddDamageText(200, true);
    EXPECT_EQ(walker->GetDamageTexts().GetEntries().front().text, "-200");
    EXPECT_EQ(monster->GetDamageTexts().GetEntries()[1].text, "-200");
    EXPECT_EQ(monster->GetDamageTexts().GetEntries()[0].text, "+200");
}

TEST_F(RobotOverlayTest, DisabledMeansDeletedOutOfPlayNotActiveOrBroken)
{
    Robot* robot = NewRobot();
    EXPECT_FALSE(IsEntityDisabled(robot));
    robot->SetParam(Active::kParamDurability, 0.9, false);
    EXPECT_TRUE(IsEntityDisabled(robot));
    EXPECT_TRUE(IsEntityDisabled(NewRobot(kWreck)));
    EXPECT_TRUE(IsEntityDisabled(Create<Entity>(GetPrototypeById(kStone))));
    EXPECT_TRUE(IsEntityDisabled(nullptr));
    Robot* deleted = NewRobot();
    world->DeleteEntity(deleted);
    EXPECT_TRUE(IsEntityDisabled(deleted));
}

} // namespace
