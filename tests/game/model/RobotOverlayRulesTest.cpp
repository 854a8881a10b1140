/*
 * Tests RobotOverlayRules as plain functions, with no window. Decide turns a Situation of flags
 * into a Shown set, which ApplyClan can then adjust for the clan. The colour and picture choosers,
 * the counters text, the bar ratio and image, and Stabilise and IsFar are checked with worked
 * values. Place lays the shown elements out around an anchor. It keeps a LayoutMemory across calls
 * and can take an optional LabelMask, where elements reserve space at a time in milliseconds. The
 * placement tests check exact coordinates traced from the Everything input.
 */
#include "game/model/RobotOverlayRules.h"
#include "game/render3d/LabelMask.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Situation = RobotOverlayRules::Situation;
using Shown = RobotOverlayRules::Shown;

// A driven robot of another clan, the player's robot being known.
Situation Stranger()
{
    // Only these two flags are set; every other Situation field keeps its default.
    Situation s;
    s.playerFlag = true;
    s.hasPlayersRobot = true;
    return s;
}

// name, bar, clan name, clan picture, nation, counters as one string.
std::string Parts(const Shown& shown)
{
    // Six characters in the fixed order N, B, C, P, F, U, with '-' for each hidden part, so a
    // whole Shown compares as one string.
    std::string parts;
    parts += shown.name ? 'N' : '-';
    parts += shown.bar ? 'B' : '-';
    parts += shown.clanName ? 'C' : '-';
    parts += shown.clanPicture ? 'P' : '-';
    parts += shown.nation ? 'F' : '-';
    parts += shown.counters ? 'U' : '-';
    return parts;
}

TEST(RobotOverlayRulesTest, EachRuleShowsItsParts)
{
    struct Case {
        const char* what;
        Situation situation;
        const char* parts;
        // Expected always and barAlways; these are checked only where the name or the bar shows.
        bool always;
        bool barAlways;
    };
    // Each case starts from Stranger and changes only the fields its lambda sets.
    auto with = [](auto change) {
        Situation s = Stranger();
        change(s);
        return s;
    };
    const Case cases[] = {
        {"under the mouse, driven", with([](Situation& s) { s.underMouse = true; }), "NBCPFU", true, true},
        {"under the mouse, monster", with([](Situation& s) { s.underMouse = true; s.playerFlag = false; }),
         "NBCPF-", true, true},
        {"selected", with([](Situation& s) { s.selected = true; }), "NBCPF-", false, true},
        {"all heads", with([](Situation& s) { s.showAllHeads = true; }), "N--PF-", false, false},
        {"all heads, player's robot", with([](Situation& s) { s.showAllHeads = true; s.isPlayersRobot = true; }),
         "NBCPF-", false, false},
        {"all heads, at war", with([](Situation& s) { s.showAllHeads = true; s.atWar = true; }), "N-CPF-", false,
         false},
        {"all heads, far monster",
         with([](Situation& s) { s.showAllHeads = true; s.playerFlag = false; s.far = true; }), "---P--", false,
         false},
        {"all heads, far driven robot keeps its name", with([](Situation& s) { s.showAllHeads = true; s.far = true; }),
         "N--PF-", false, false},
        {"otherwise, at war", with([](Situation& s) { s.atWar = true; }), "N-CPF-", false, false},
        {"otherwise, at peace", Stranger(), "------", false, false},
        {"disabled wreck", with([](Situation& s) { s.underMouse = true; s.disabled = true; }), "------", true,
         false},
        {"disabled, restorable", with([](Situation& s) { s.underMouse = true; s.disabled = true; s.hasRestoration = true; }),
         "N-CPFU", true, true},
        // Without the player's robot neither war nor distance can be told.
        {"no player's robot, at war", with([](Situation& s) { s.hasPlayersRobot = false; s.atWar = true; }),
         "------", false, false},
        {"no player's robot, all heads, far monster",
         with([](Situation& s) {
             // At war, far and a monster, yet without the player's robot it shows the same
             // "N--PF-" as the plain all-heads row.
             s.hasPlayersRobot = false;
             s.showAllHeads = true;
             s.playerFlag = false;
             s.far = true;
             s.atWar = true;
         }),
         "N--PF-", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Shown shown = RobotOverlayRules::Decide(c.situation);
        // any holds in every row here, even those whose parts are all '-'. Only the contained and
        // stealthed cases below turn it off.
        EXPECT_TRUE(shown.any);
        EXPECT_EQ(Parts(shown), c.parts);
        if (shown.name || shown.bar) {
            EXPECT_EQ(shown.always, c.always);
            EXPECT_EQ(shown.barAlways, c.barAlways);
        }
    }
}

TEST(RobotOverlayRulesTest, ContainedOrStealthedRobotShowsNothingUnlessUnderTheMouse)
{
    // Selection does not help: contained or stealthed, a selected robot still shows nothing.
    Situation s = Stranger();
    s.selected = true;
    s.contained = true;
    EXPECT_FALSE(RobotOverlayRules::Decide(s).any);

    s.contained = false;
    s.stealth = true;
    EXPECT_FALSE(RobotOverlayRules::Decide(s).any);
    EXPECT_EQ(Parts(RobotOverlayRules::Decide(s)), "------");

    s.underMouse = true;
    EXPECT_TRUE(RobotOverlayRules::Decide(s).any);
    EXPECT_EQ(Parts(RobotOverlayRules::Decide(s)), "NBCPFU");

    // Containment hides the robot even under the mouse; stealth gives way to the mouse but
    // containment does not.
    s.contained = true;
    EXPECT_FALSE(RobotOverlayRules::Decide(s).any);
}

TEST(RobotOverlayRulesTest, ClanWithoutPictureShowsItsNameInstead)
{
    Situation s = Stranger();
    s.showAllHeads = true;
    Shown shown = RobotOverlayRules::Decide(s);
    // With both arguments true the clan picture stays; with the third false the clan name takes
    // its place; with both false neither clan part shows.
    RobotOverlayRules::ApplyClan(shown, true, true);
    EXPECT_EQ(Parts(shown), "N--PF-");

    shown = RobotOverlayRules::Decide(s);
    RobotOverlayRules::ApplyClan(shown, true, false);
    EXPECT_EQ(Parts(shown), "N-C-F-");

    shown = RobotOverlayRules::Decide(s);
    RobotOverlayRules::ApplyClan(shown, false, false);
    EXPECT_EQ(Parts(shown), "N---F-");

    // Nothing to stand in for when the rule shows no clan at all.
    Shown none = RobotOverlayRules::Decide(Stranger());
    // The picture only gives way to the name where Decide already shows the picture; "at peace"
    // shows neither, so nothing changes.
    RobotOverlayRules::ApplyClan(none, true, false);
    EXPECT_EQ(Parts(none), "------");
}

TEST(RobotOverlayRulesTest, ColoursFollowRelation)
{
    using Name = RobotOverlayRules::NameColour;
    // A false first argument gives Monster whatever follows. A true second gives InMyParty.
    // Otherwise, with the third true, the last value 0 to 3 picks Ranger, Clean, Criminal or
    // Pirate, and with the third false even 0 gives Pirate.
    EXPECT_EQ(RobotOverlayRules::ChooseNameColour(false, true, true, 0), Name::Monster);
    EXPECT_EQ(RobotOverlayRules::ChooseNameColour(true, true, false, 3), Name::InMyParty);
    EXPECT_EQ(RobotOverlayRules::ChooseNameColour(true, false, true, 0), Name::Ranger);
    EXPECT_EQ(RobotOverlayRules::ChooseNameColour(true, false, true, 1), Name::Clean);
    EXPECT_EQ(RobotOverlayRules::ChooseNameColour(true, false, true, 2), Name::Criminal);
    EXPECT_EQ(RobotOverlayRules::ChooseNameColour(true, false, true, 3), Name::Pirate);
    EXPECT_EQ(RobotOverlayRules::ChooseNameColour(true, false, false, 0), Name::Pirate);

    using Clan = RobotOverlayRules::ClanColour;
    // A false first argument, or a true second, gives InMyClan. Past that, war shows when the
    // fourth is true or the third is false, and union shows when the fifth is true.
    EXPECT_EQ(RobotOverlayRules::ChooseClanColour(false, false, false, true, false), Clan::InMyClan);
    EXPECT_EQ(RobotOverlayRules::ChooseClanColour(true, true, false, true, false), Clan::InMyClan);
    EXPECT_EQ(RobotOverlayRules::ChooseClanColour(true, false, true, false, true), Clan::InClanUnion);
    EXPECT_EQ(RobotOverlayRules::ChooseClanColour(true, false, true, false, false), Clan::InMyClan);
    EXPECT_EQ(RobotOverlayRules::ChooseClanColour(true, false, true, true, true), Clan::InClanWar);
    EXPECT_EQ(RobotOverlayRules::ChooseClanColour(true, false, false, false, true), Clan::InClanWar);

    using Nation = RobotOverlayRules::NationPicture;
    // A nonzero second value gives Leader whatever the first is; otherwise a nonzero first gives
    // Government.
    EXPECT_EQ(RobotOverlayRules::ChooseNationPicture(0, 0), Nation::Plain);
    EXPECT_EQ(RobotOverlayRules::ChooseNationPicture(1, 0), Nation::Government);
    EXPECT_EQ(RobotOverlayRules::ChooseNationPicture(1, 1), Nation::Leader);
    EXPECT_EQ(RobotOverlayRules::ChooseNationPicture(0, 2), Nation::Leader);
}

TEST(RobotOverlayRulesTest, CountersLineListsNonZeroCountersInOrder)
{
    const RobotOverlayRules::CounterLetters russian = {"Х", "С", "Б", "П", "З"};
    // Each nonzero value is written as its letter followed by the number, in argument order, after
    // one leading space; zero values are skipped.
    EXPECT_EQ(RobotOverlayRules::CountersText(russian, 2, 0, 0, 1, 0), " Х2П1");
    EXPECT_EQ(RobotOverlayRules::CountersText(russian, 0, 0, 0, 0, 0), "");
    EXPECT_EQ(RobotOverlayRules::CountersText(russian, 1, 2, 3, 4, 5), " Х1С2Б3П4З5");
    EXPECT_EQ(RobotOverlayRules::CountersText({"H", "V", "A", "S", "D"}, 1, 2, 3, 4, 5), " H1V2A3S4D5");
    // A sum below 1 shows no line even when single counters are set.
    EXPECT_EQ(RobotOverlayRules::CountersText(russian, -1, 1, 0, 0, 0), "");
    // Counts of more than one digit are written in full.
    EXPECT_EQ(RobotOverlayRules::CountersText(russian, 0, 0, 0, 0, 12), " З12");
}

TEST(RobotOverlayRulesTest, DurabilityBarFillIsClampedAndPicksItsImage)
{
    // 2 / 100 is 0.02, which is raised to the 0.03 floor; a negative value also gets the floor.
    EXPECT_FLOAT_EQ(RobotOverlayRules::BarRatio(2, 100), 0.03f);
    EXPECT_FLOAT_EQ(RobotOverlayRules::BarRatio(-5, 100), 0.03f);
    EXPECT_FLOAT_EQ(RobotOverlayRules::BarRatio(50, 100), 0.5f);
    // Values above the maximum clamp to 1, and a maximum of 0 gives a full bar rather than a
    // division.
    EXPECT_FLOAT_EQ(RobotOverlayRules::BarRatio(150, 100), 1.0f);
    EXPECT_FLOAT_EQ(RobotOverlayRules::BarRatio(10, 0), 1.0f);

    // 0.6 and up picks image 0, 0.3 up to 0.59 picks 1, and anything lower picks 2, including the
    // 0.03 floor.
    EXPECT_EQ(RobotOverlayRules::BarImage(1.0f), 0);
    EXPECT_EQ(RobotOverlayRules::BarImage(0.6f), 0);
    EXPECT_EQ(RobotOverlayRules::BarImage(0.59f), 1);
    EXPECT_EQ(RobotOverlayRules::BarImage(0.3f), 1);
    EXPECT_EQ(RobotOverlayRules::BarImage(0.29f), 2);
    EXPECT_EQ(RobotOverlayRules::BarImage(0.03f), 2);
}

TEST(RobotOverlayRulesTest, PositionMovesOnlyBeyondOnePixel)
{
    // The first argument is the last position. It is kept while the new one is within 1 on either
    // side (0.9, 1.0 and 0.8 away) and replaced at 1.5 away.
    EXPECT_FLOAT_EQ(RobotOverlayRules::Stabilise(100.0f, 100.9f), 100.0f);
    EXPECT_FLOAT_EQ(RobotOverlayRules::Stabilise(100.0f, 101.0f), 100.0f);
    EXPECT_FLOAT_EQ(RobotOverlayRules::Stabilise(100.0f, 99.2f), 100.0f);
    EXPECT_FLOAT_EQ(RobotOverlayRules::Stabilise(100.0f, 101.5f), 101.5f);
    EXPECT_FLOAT_EQ(RobotOverlayRules::Stabilise(100.0f, 98.5f), 98.5f);

    // 1700 in either argument, of either sign, is still near; 1700.5 and -1701 are far.
    EXPECT_FALSE(RobotOverlayRules::IsFar(1700.0f, -1700.0f));
    EXPECT_TRUE(RobotOverlayRules::IsFar(1700.5f, 0.0f));
    EXPECT_TRUE(RobotOverlayRules::IsFar(0.0f, -1701.0f));
}

namespace placement {

using Input = RobotOverlayRules::LayoutInput;
using Layout = RobotOverlayRules::Layout;
using Memory = RobotOverlayRules::LayoutMemory;

// Everything shown at (400, 300): a 48 x 5 bar, a 60 x 14 name in a 14 high
// font, a 30 wide counters line, a 40 x 12 clan name in a 12 high font, the
// circle and a timed-state bar with a 50 x 10 text.
Input Everything()
{
    Input in;
    in.shown.any = in.shown.bar = in.shown.name = in.shown.clanName = in.shown.clanPicture = in.shown.nation = true;
    in.shown.counters = true;
    in.anchorX = 400.0f;
    in.anchorY = 300.0f;
    in.barWidth = 48.0f;
    in.barHeight = 5.0f;
    in.nameFontHeight = 14.0f;
    in.clanFontHeight = 12.0f;
    in.nameWidth = 60.0f;
    in.nameHeight = 14.0f;
    in.countersWidth = 30.0f;
    in.clanWidth = 40.0f;
    in.clanHeight = 12.0f;
    in.circle = true;
    in.timed = true;
    // The test below reads these five numbers as a 40 gap above the top, 8 of padding, a 120
    // width, and 6 and 14 as parts of the height.
    in.timedStyle = {40.0f, 8.0f, 120.0f, 6.0f, 14.0f};
    in.timedTextWidth = 50.0f;
    in.timedTextHeight = 10.0f;
    return in;
}

void ExpectAt(const RobotOverlayRules::Point& point, float x, float y, const char* what)
{
    EXPECT_FLOAT_EQ(point.x, x) << what;
    EXPECT_FLOAT_EQ(point.y, y) << what;
}

TEST(RobotOverlayLayoutTest, ElementsStackAboveTheHeadAndWidenTheEdges)
{
    Memory memory;
    // Without a mask nothing is reserved, so every shown element is placed.
    const Layout at = RobotOverlayRules::Place(Everything(), memory, nullptr, 1000);
    ASSERT_TRUE(at.bar && at.name && at.counters && at.circle && at.clanName && at.clanPicture && at.nation && at.timed);
    // The bar is centred on the anchor with its top on it: 400 - 48 / 2 = 376.
    ExpectAt(at.barAt, 376.0f, 300.0f, "bar");
    // Name top: 300 - 5 - 14.
    ExpectAt(at.nameAt, 370.0f, 281.0f, "name");
    // The counters start where the name ends: 370 + 60 = 430.
    ExpectAt(at.countersAt, 430.0f, 281.0f, "counters");
    // Right of the counters line, half a name higher.
    ExpectAt(at.circleAt, 460.0f, 274.0f, "circle");
    // 281 less the 14 high name font gives the top line at 267.
    EXPECT_FLOAT_EQ(at.top, 267.0f);
    // The clan name is centred, 400 - 40 / 2 = 380, and sits one 12 high font above the top line:
    // 267 - 12 = 255.
    ExpectAt(at.clanNameAt, 380.0f, 255.0f, "clan name");
    // Left edge 370 (the name), right edge 460 + 12 (the circle's step).
    ExpectAt(at.clanPictureAt, 344.0f, 267.0f, "clan picture");
    ExpectAt(at.nationAt, 474.0f, 267.0f, "nation");
    // Box: 120 + 8 wide, 14 + 8 + 6 + 10 high, above the top by 40.
    EXPECT_FLOAT_EQ(at.boxWidth, 128.0f);
    EXPECT_FLOAT_EQ(at.boxHeight, 38.0f);
    // The box is centred, 400 - 128 / 2 = 336, and ends 40 above the top line: 267 - 40 - 38 =
    // 189. The text is centred the same way, 400 - 50 / 2 = 375.
    ExpectAt(at.boxAt, 336.0f, 189.0f, "box");
    ExpectAt(at.indicatorAt, 340.0f, 213.0f, "indicator");
    ExpectAt(at.textAt, 375.0f, 185.0f, "text");
}

TEST(RobotOverlayLayoutTest, WithoutANameTheTopLineIsTheNameTop)
{
    Input in = Everything();
    in.shown.name = false;
    Memory memory;
    const Layout at = RobotOverlayRules::Place(in, memory, nullptr, 1000);
    EXPECT_FALSE(at.name || at.counters || at.circle);
    // 281 is still 300 - 5 - 14, the same name top used when the name is shown.
    EXPECT_FLOAT_EQ(at.top, 281.0f);
    // The edges are the bar's and the clan name's.
    ExpectAt(at.clanPictureAt, 350.0f, 281.0f, "clan picture");
    ExpectAt(at.nationAt, 426.0f, 281.0f, "nation");
}

TEST(RobotOverlayLayoutTest, PositionsFollowOnlyMovesBeyondOnePixel)
{
    Memory memory;
    Input in = Everything();
    // The first call fills the memory with the anchor at (400, 300).
    RobotOverlayRules::Place(in, memory, nullptr, 1000);
    const struct {
        float dx;
        float dy;
        float barX;
        float barY;
    } moves[] = {{0.9f, -1.0f, 376.0f, 300.0f}, {1.0f, 0.5f, 376.0f, 300.0f}, {1.01f, 0.0f, 377.01f, 300.0f},
                 {2.5f, 2.0f, 378.5f, 302.0f}};
    for (const auto& move : moves) {
        in.anchorX = 400.0f + move.dx;
        in.anchorY = 300.0f + move.dy;
        const Layout at = RobotOverlayRules::Place(in, memory, nullptr, 1000);
        ExpectAt(at.barAt, move.barX, move.barY, "bar");
        // The name follows the same anchor on its own memory.
        EXPECT_FLOAT_EQ(at.nameAt.x - at.barAt.x, -6.0f);
    }
}

TEST(RobotOverlayLayoutTest, AnOverlappedElementKeepsShowingForTwoSecondsAfterItsLastReservation)
{
    LabelMask mask;
    mask.Allocate(800, 600);
    Input in = Everything();
    in.timed = false;
    Memory other;
    Memory robot;
    // Alone at 1000 ms every element takes its space.
    mask.Clear();
    Layout at = RobotOverlayRules::Place(in, robot, &mask, 1000);
    EXPECT_TRUE(at.bar && at.name && at.clanName && at.nation);
    // The name's reservation is stamped with the time it was made.
    EXPECT_EQ(robot.reservedAt[RobotOverlayRules::kReserveName], 1000);

    // Then another robot's head takes the same place first.
    const struct {
        int32_t now;
        bool shown;
    } frames[] = {{2000, true}, {2999, true}, {3000, false}, {3001, false}};
    for (const auto& frame : frames) {
        mask.Clear();
        RobotOverlayRules::Place(in, other, &mask, frame.now);
        at = RobotOverlayRules::Place(in, robot, &mask, frame.now);
        EXPECT_EQ(at.bar, frame.shown) << frame.now;
        EXPECT_EQ(at.name, frame.shown) << frame.now;
        EXPECT_EQ(at.nation, frame.shown) << frame.now;
        // Never reserved, the clan picture always shows; the clan name drops
        // into the free space a skipped name leaves.
        EXPECT_TRUE(at.clanPicture) << frame.now;
        EXPECT_TRUE(at.clanName) << frame.now;
    }
    // Once the elements time out, the stamp is cleared to 0.
    EXPECT_EQ(robot.reservedAt[RobotOverlayRules::kReserveName], 0);
    // A skipped name leaves the top line at the name's top.
    EXPECT_FLOAT_EQ(at.top, 281.0f);
}

TEST(RobotOverlayLayoutTest, AlwaysShownElementsReserveNothing)
{
    LabelMask mask;
    mask.Allocate(800, 600);
    Input in = Everything();
    Memory first;
    // The mask is never cleared in this test, so the first robot's reservations stay for every
    // later call.
    RobotOverlayRules::Place(in, first, &mask, 1000);

    // Under the mouse everything shows over the first robot's head.
    in.shown.always = in.shown.barAlways = true;
    Memory hovered;
    Layout at = RobotOverlayRules::Place(in, hovered, &mask, 5000);
    EXPECT_TRUE(at.bar && at.name && at.clanName && at.nation);
    // Shown always, nothing is stamped, so every reservedAt entry stays 0.
    EXPECT_EQ(hovered.reservedAt, (std::array<int32_t, RobotOverlayRules::kReserveCount>{}));

    // The selected target: only its bar goes without a reservation.
    in.shown.always = false;
    Memory selected;
    at = RobotOverlayRules::Place(in, selected, &mask, 5000);
    EXPECT_TRUE(at.bar);
    // The name is not always shown, and the first robot's reservation still covers its space.
    EXPECT_FALSE(at.name);

    // Without a mask (the flag 0 layout) every element counts as reserved.
    in.shown.barAlways = false;
    Memory unmasked;
    at = RobotOverlayRules::Place(in, unmasked, nullptr, 5000);
    EXPECT_TRUE(at.bar && at.name && at.clanName && at.nation);
}

} // namespace placement

} // namespace
