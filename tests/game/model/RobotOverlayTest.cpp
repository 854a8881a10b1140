/*
 * Checks how a robot's on-screen overlay behaves: when an invisible robot is hidden, how floating
 * damage texts are worded, coloured, kept and risen away, which entities count as disabled, and
 * how the name, clan, nation, status and timed-state parts are laid out. RobotOverlayTest
 * registers the robot prototypes and clears any pinned date source when each test ends.
 * RobotOverlayUpdateTest adds a client scope, an overhead view, the Russian localization and
 * helpers that load nations and clans. Every layout check goes through Laid, which clears the
 * shared label mask and then runs one overlay pass, so an earlier pass cannot leave labels behind
 * that change the next result.
 */
#include "tests/game/model/ObjectModelFixture.h"

#include "game/base/LocalDateTime.h"
#include "game/base/RandomRange.h"
#include "game/base/StringHash.h"
#include "game/model/EntityDisabled.h"
#include "game/model/PlayerContext.h"
#include "game/model/Robot.h"
#include "game/model/RobotOverlay.h"
#include "game/world/Clan.h"
#include "tests/game/model/OverheadView.h"

#include <tinyxml2.h>

#include <gtest/gtest.h>

using namespace object_model_testing;

namespace {

// Prototype ids that the fixture registers below and that the tests create robots and objects
// from.
constexpr int32_t kRobotOverlayWalker = 90;
constexpr int32_t kScout = 91;
constexpr int32_t kMonster = 92;
constexpr int32_t kWreck = 93;
constexpr int32_t kStone = 94;
constexpr int32_t kRestorable = 95;

// Date sources for SetLocalDateTimeSource. The jokes test pins this day, and the other damage-text
// tests pin the day after it instead.
LocalDateTime RobotOverlayFirstOfApril()
{
    LocalDateTime date;
    date.year = 2015;
    date.month = 4;
    date.day = 1;
    return date;
}

LocalDateTime RobotOverlaySecondOfApril()
{
    // Built from the first date, so only the day differs.
    LocalDateTime date = RobotOverlayFirstOfApril();
    date.day = 2;
    return date;
}

class RobotOverlayTest : public ObjectModelTest {
protected:
    RobotOverlayTest()
    {
        // Walker has two animations, Stay and Walk, which the invisibility test steps through.
        // Scout differs from Walker only by robot_case 1. Wreck and Hulk differ in their flags,
        // and only Hulk has restore_requirements, which decides whether a destroyed robot is named
        // as restorable.
        AddRecords({
            PrototypeRecord("Robot", kRobotOverlayWalker, "Walker").Set("flags", "0x241").Set("max_durability", "200")
                .Set("animation", "\"Stay\" 0 10 1 0").Set("animation", "\"Walk\" 20 30 1 0"),
            PrototypeRecord("Robot", kScout, "Scout").Set("flags", "0x241").Set("robot_case", "1"),
            PrototypeRecord("Robot", kMonster, "Monster").Set("max_durability", "200"),
            PrototypeRecord("Robot", kWreck, "Wreck").Set("flags", "0x441").Set("max_durability", "200"),
            PrototypeRecord("Object", kStone, "Stone"),
            PrototypeRecord("Robot", kRestorable, "Hulk").Set("flags", "0x641").Set("max_durability", "200")
                .Set("restore_requirements", "7 0 0"),
        });
    }

    // Clears the date source a test may have pinned, so the pin does not outlive that test.
    ~RobotOverlayTest() override { SetLocalDateTimeSource(nullptr); }

    Robot* NewRobot(int32_t id = kRobotOverlayWalker) { return Create<Robot>(GetPrototypeById(id)); }

    // A use_invisible value of 1 asks the robot to hide; the first test shows that 2 does not hide
    // it.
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
    // Return to the first animation before the other cases, so only the condition under test
    // decides the result.
    robot->SetAnimation(0);

    // Only the value 1 hides the robot; 2 leaves it shown.
    robot->GetVariables().Set(StringHash("use_invisible"), 2);
    EXPECT_FALSE(robot->IsInvisible());
    Hide(*robot);

    // Party membership and then selection each show a hidden robot. Each one is undone before the
    // next case, so one cannot mask another.
    robot->SetParty(true);
    EXPECT_FALSE(robot->IsInvisible());
    robot->SetParty(false);

    client.interface.selectedHandle = robot->GetHandle();
    EXPECT_FALSE(robot->IsInvisible());
    client.interface.selectedHandle = 0;
    EXPECT_TRUE(robot->IsInvisible());

    // The player's own robot is never hidden from the player, and a scout
    // sees the others.
    Active* own = MakePlayerRobot(scope, GetPrototypeById(kRobotOverlayWalker), 7);
    Hide(*static_cast<Robot*>(own));
    EXPECT_FALSE(static_cast<Robot*>(own)->IsInvisible());
    EXPECT_TRUE(robot->IsInvisible());
    // Making a second player robot replaces the first, as the ASSERT checks, so the scout's view
    // decides the last expectation.
    Active* scout = MakePlayerRobot(scope, GetPrototypeById(kScout), 8);
    ASSERT_EQ(GetPlayerRobot(), scout);
    EXPECT_FALSE(robot->IsInvisible());
}

TEST_F(RobotOverlayTest, DamageTextsAreColouredByTheirSizeAndKeepTheNewestTen)
{
    SetLocalDateTimeSource(RobotOverlaySecondOfApril);
    Robot* robot = NewRobot();
    // Expected text and colour for each difference. Zero and gains are green, losses down to -1000
    // are pale red, and anything below -1000 is full red.
    const struct {
        int32_t difference;
        const char* text;
        uint8_t red, green, blue;
    } cases[] = {
        {0, "+0", 100, 250, 100},       {25, "+25", 100, 250, 100},  {-1, "-1", 255, 150, 150},
        {-1000, "-1000", 255, 150, 150}, {-1001, "-1001", 255, 0, 0},
    };
    // The newest entry sits at the front of the list.
    for (const auto& c : cases) {
        robot->AddDamageText(c.difference, false);
        const RobotDamageTexts::Entry& newest = robot->GetDamageTexts().GetEntries().front();
        EXPECT_EQ(newest.text, c.text);
        EXPECT_EQ(newest.colour[0], c.red) << c.text;
        EXPECT_EQ(newest.colour[1], c.green) << c.text;
        EXPECT_EQ(newest.colour[2], c.blue) << c.text;
    }
    // Five earlier texts plus six more, -10 to -60, makes eleven, one over the limit. The oldest
    // is dropped and -60 leads.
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
    SetLocalDateTimeSource(RobotOverlaySecondOfApril);
    Robot* robot = NewRobot();
    // Max durability is 200, so setting 150 with notify floats the difference, -50.
    robot->SetParam(Active::kParamDurability, 150.0, true);
    ASSERT_EQ(robot->GetDamageTexts().Size(), 1u);
    EXPECT_EQ(robot->GetDamageTexts().GetEntries().front().text, "-50");
    // Without notify nothing floats.
    robot->SetParam(Active::kParamDurability, 100.0, false);
    EXPECT_EQ(robot->GetDamageTexts().Size(), 1u);

    // Each tick it rises by a 25th of its height plus one, and goes past 50.
    float last = 0.0f;
    int ticks = 0;
    // Starting from 0, the offsets run 1, 2.04, 3.1216 and so on. The loop ends once the entry is
    // removed, and the 100-tick cap keeps a text that never leaves from hanging the test.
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
    // The last offset seen is the one from the tick before removal, so it stays within the rise
    // limit while already past 40.
    EXPECT_GT(last, 40.0f);
    EXPECT_LE(last, RobotDamageTexts::kRiseLimit);
}

TEST_F(RobotOverlayTest, DisabledMeansDeletedOutOfPlayNotActiveOrBroken)
{
    Robot* robot = NewRobot();
    EXPECT_FALSE(IsEntityDisabled(robot));
    // A durability of 0.9 already counts as disabled, although it is above zero.
    robot->SetParam(Active::kParamDurability, 0.9, false);
    EXPECT_TRUE(IsEntityDisabled(robot));
    EXPECT_TRUE(IsEntityDisabled(NewRobot(kWreck)));
    // A stone is a plain Entity with no robot state, and it also counts as disabled.
    EXPECT_TRUE(IsEntityDisabled(Create<Entity>(GetPrototypeById(kStone))));
    // A null pointer is accepted and reported as disabled.
    EXPECT_TRUE(IsEntityDisabled(nullptr));
    Robot* deleted = NewRobot();
    // The pointer is still passed in after deletion, and the check reports it as disabled.
    world->DeleteEntity(deleted);
    EXPECT_TRUE(IsEntityDisabled(deleted));
}

// The layout without a window: the camera looks straight down at the
// origin, labels have no font (size 0), the pictures none.
class RobotOverlayUpdateTest : public RobotOverlayTest {
protected:
    // Members are built in declaration order, scope before view, and both take the same client.
    RobotOverlayUpdateTest()
        : scope(client)
        , view(client, 1000.0f)
    {
        // Fixes the client clock, and sets the teleportation box height that the timed-state
        // layout uses.
        client.currentTime = 100000;
        client.renderSettings.teleportation.boxHeight = 40.0f;
        // The overlay's fixed texts in the shipped Russian.
        tinyxml2::XMLDocument russian;
        // Loads the resource file so the tests can compare against fixed overlay texts, such as
        // the wreck and timed-state names.
        russian.LoadFile(KORVANT_RESOURCES "ui/localization/ru.xml");
        client.dialogManager.GetLocalization().Load(russian);
    }

    // One robot's overlay pass on a clear mask.
    const RobotOverlay& Laid(Robot& robot)
    {
        // Clearing first lays the robot out as if no other label were on screen. Laid is called
        // several times on the same robot within one test.
        client.renderSettings.GetLabelMask().Clear();
        robot.UpdateOverlay(1);
        return *robot.GetOverlay();
    }

    void LoadNations()
    {
        tinyxml2::XMLDocument nations;
        // Two nations, at indices 0 and 1. A nation index outside them gets no picture.
        nations.Parse(R"(<Nations><Nation Id="0" Name="North"/><Nation Id="1" Name="South"/></Nations>)");
        manager.GetNations().Load(nations.RootElement());
    }

    // wars lists the clan ids this clan is at war with. The clan is stored in the client's clan
    // table, where the overlay looks clans up.
    void AddClan(int32_t id, const char* name, std::vector<int32_t> wars)
    {
        auto clan = std::make_unique<Clan>();
        clan->id = id;
        clan->name = name;
        clan->wars = std::move(wars);
        client.worldManager.GetClans().Store(std::move(clan));
    }

    ClientScope scope;
    OverheadView view;
};

TEST_F(RobotOverlayUpdateTest, RelationsNeedThePlayersRobotItsNationRecordAndAKnownClan)
{
    // Clan 3 (the player's) is at war with clan 5; clan 9 is in no table.
    AddClan(3, "Hawks", {5});
    AddClan(5, "Crows", {3});
    // Clan 5 is at war with the player's clan 3 once the player's robot exists.
    Robot* enemy = NewRobot();
    enemy->SetParam(Robot::kParamClan, 5, false);
    // Full durability, 200 of 200.
    enemy->SetParam(Active::kParamDurability, 200, false);

    // Without the player's robot no war is known: nothing under rule 4.
    EXPECT_FALSE(Laid(*enemy).GetLayout().name);
    Active* own = MakePlayerRobot(scope, GetPrototypeById(kRobotOverlayWalker), 7);
    own->SetParam(Robot::kParamClan, 3, false);
    // Nor without the record of its nation.
    EXPECT_FALSE(Laid(*enemy).GetLayout().name);

    LoadNations();
    const RobotOverlay& overlay = Laid(*enemy);
    EXPECT_TRUE(overlay.GetLayout().name);
    EXPECT_FALSE(overlay.GetLayout().bar);
    // Its clan has no picture: the name stands in its place.
    EXPECT_TRUE(overlay.GetLayout().clanName);
    EXPECT_FALSE(overlay.GetLayout().clanPicture);
    EXPECT_EQ(overlay.GetClanText(), "Crows");
    EXPECT_EQ(overlay.GetClanColour(), RenderSettings::kInClanWar);
    EXPECT_TRUE(overlay.GetLayout().nation);

    // A nation index outside the list has no picture.
    enemy->SetParam(Active::kParamNation, 5, false);
    EXPECT_FALSE(Laid(*enemy).GetLayout().nation);
    EXPECT_TRUE(Laid(*enemy).GetLayout().name);

    // A clan id the table does not hold is no clan and no war.
    enemy->SetParam(Robot::kParamClan, 9, false);
    EXPECT_FALSE(Laid(*enemy).GetLayout().name);
    // Selecting the robot shows its name even without a war, but an unknown clan still gives no
    // clan name or picture.
    client.interface.selectedHandle = enemy->GetHandle();
    EXPECT_TRUE(Laid(*enemy).GetLayout().name);
    EXPECT_FALSE(Laid(*enemy).GetLayout().clanName);
    EXPECT_FALSE(Laid(*enemy).GetLayout().clanPicture);
}

TEST_F(RobotOverlayUpdateTest, NamesTellTheStatusAndTheWreck)
{
    LoadNations();
    // The player's robot has to exist for relation lookups; only Walker's own colour and texts are
    // checked below.
    MakePlayerRobot(scope, GetPrototypeById(kRobotOverlayWalker), 7);
    Robot* walker = NewRobot();
    walker->SetParam(Active::kParamDurability, 200, false);
    walker->SetStatusText("AFK");
    Robot* hulk = NewRobot(kRestorable);
    Robot* wreck = NewRobot(kWreck);
    client.interface.showHeadObjects = 1;

    const RobotOverlay& shown = Laid(*walker);
    EXPECT_EQ(shown.GetNameText(), "Walker");
    // A friendly clean robot of players.
    EXPECT_EQ(shown.GetNameColour(), RenderSettings::kClean);
    // Hovering appends the status text after a space.
    client.interface.hoveredEntity = walker->GetHandle();
    EXPECT_EQ(Laid(*walker).GetNameText(), "Walker AFK");
    // Party membership overrides the clean colour.
    walker->SetParty(true);
    EXPECT_EQ(Laid(*walker).GetNameColour(), RenderSettings::kInMyParty);

    // A wreck that can be restored is named so, with no bar; one that
    // cannot shows none of its parts.
    EXPECT_EQ(Laid(*hulk).GetNameText(), "РАЗРУШЕНО");
    EXPECT_FALSE(hulk->GetOverlay()->GetLayout().bar);
    client.interface.hoveredEntity = hulk->GetHandle();
    EXPECT_EQ(Laid(*hulk).GetNameText(), "Hulk РАЗРУШЕНО");
    EXPECT_FALSE(hulk->GetOverlay()->GetLayout().bar);
    // The wreck that cannot be restored is still laid out; only its parts are hidden.
    EXPECT_TRUE(Laid(*wreck).IsLaidOut());
    EXPECT_FALSE(wreck->GetOverlay()->GetLayout().name);
}

TEST_F(RobotOverlayUpdateTest, OnTheFirstOfAprilADestroyedMonsterSometimesJokes)
{
    SetLocalDateTimeSource(RobotOverlayFirstOfApril);
    Robot* monster = NewRobot(kMonster);
    Robot* walker = NewRobot(kRobotOverlayWalker);
    const std::vector<std::string> jokes = {"Б У м", "Б Д Ы Щ", "Б А Б А Х Х Х", "т Ы д Ы щ", "б з д Ы н ь", "Ч п о н ь к"};
    int jokesSeen = 0;
    int numbersSeen = 0;
    // Forty runs give both outcomes. Each run is checked against the exact draw it will get, not
    // against a ratio.
    for (int i = 0; i < 40; ++i) {
        // Replay the generator to know what this draw gives.
        ResetRandomRange();
        for (int skip = 0; skip < i; ++skip)
            RandomDraw();
        // A joke comes when RandomRange(0, 100) gives 51 or more.
        const bool expectJoke = RandomRange(0, 100) >= 51;
        // Reset and skip again, so AddDamageText makes the same draw the prediction just made.
        ResetRandomRange();
        for (int skip = 0; skip < i; ++skip)
            RandomDraw();
        // The true argument is the destroyed case; the false call further down is the living one.
        monster->AddDamageText(-200, true);
        const RobotDamageTexts::Entry& newest = monster->GetDamageTexts().GetEntries().front();
        const bool isJoke = std::find(jokes.begin(), jokes.end(), newest.text) != jokes.end();
        EXPECT_EQ(isJoke, expectJoke) << i;
        if (isJoke) {
            ++jokesSeen;
            // Jokes are always drawn in white.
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
    // Index 0 is the newest entry, so the repair sits in front of the living monster's loss.
    EXPECT_EQ(monster->GetDamageTexts().GetEntries()[1].text, "-200");
    EXPECT_EQ(monster->GetDamageTexts().GetEntries()[0].text, "+200");
}

TEST_F(RobotOverlayUpdateTest, ATimedStateShowsItsTextAndProgressAboveTheName)
{
    Robot* robot = NewRobot();
    robot->SetParam(Active::kParamDurability, 200, false);
    client.interface.hoveredEntity = robot->GetHandle();
    // Hovered and unhurt, the robot shows no timed part while it has no state.
    EXPECT_FALSE(Laid(*robot).GetLayout().timed);

    // 400 ms of teleportation: ten ticks.
    robot->HandleEvent(kEntityRobotState, Robot::kTeleportation, 400);
    const RobotOverlay& overlay = Laid(*robot);
    EXPECT_TRUE(overlay.GetLayout().timed);
    EXPECT_EQ(overlay.GetTimedText(), "Телепортация");
    // A smaller y is higher on screen, so the box sits above the top of the name.
    EXPECT_LT(overlay.GetLayout().boxAt.y, overlay.GetLayout().top);
    // A new state replaces the shown text at once.
    robot->HandleEvent(kEntityRobotState, Robot::kRestoration, 400);
    EXPECT_EQ(Laid(*robot).GetTimedText(), "Восстановление");

    // A tick marks the display changed; drawing lays it out again first.
    robot->BuildOverlay();
    EXPECT_FALSE(robot->IsOverlayChanged());
    robot->HandleEvent(kEntityTick, 0, 0);
    EXPECT_TRUE(robot->IsOverlayChanged());
    robot->BuildOverlay();
    EXPECT_FALSE(robot->IsOverlayChanged());
}

} // namespace
