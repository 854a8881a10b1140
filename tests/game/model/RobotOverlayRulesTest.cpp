#include "game/model/RobotOverlayRules.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Situation = RobotOverlayRules::Situation;
using Shown = RobotOverlayRules::Shown;

// A driven robot of another clan, the player's robot being known.
Situation Stranger()
{
    Situation s;
    s.playerFlag = true;
    s.hasPlayersRobot = true;
    return s;
}

// name, bar, clan name, clan picture, nation, counters as one string.
std::string Parts(const Shown& shown)
{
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
        bool always;
        bool barAlways;
    };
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

    s.contained = true;
    EXPECT_FALSE(RobotOverlayRules::Decide(s).any);
}

TEST(RobotOverlayRulesTest, ClanWithoutPictureShowsItsNameInstead)
{
    Situation s = Stranger();
    s.showAllHeads = true;
    Shown shown = RobotOverlayRules::Decide(s);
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
    RobotOverlayRules::ApplyClan(none, true, false);
    EXPECT_EQ(Parts(none), "------");
}

TEST(RobotOverlayRulesTest, ColoursFollowRelation)
{
    using Name = RobotOverlayRules::NameColour;
    EXPECT_EQ(RobotOverlayRules::ChooseNameColour(false, true, true, 0), Name::Monster);
    EXPECT_EQ(RobotOverlayRules::ChooseNameColour(true, true, false, 3), Name::InMyParty);
    EXPECT_EQ(RobotOverlayRules::ChooseNameColour(true, false, true, 0), Name::Ranger);
    EXPECT_EQ(RobotOverlayRules::ChooseNameColour(true, false, true, 1), Name::Clean);
    EXPECT_EQ(RobotOverlayRules::ChooseNameColour(true, false, true, 2), Name::Criminal);
    EXPECT_EQ(RobotOverlayRules::ChooseNameColour(true, false, true, 3), Name::Pirate);
    EXPECT_EQ(RobotOverlayRules::ChooseNameColour(true, false, false, 0), Name::Pirate);

    using Clan = RobotOverlayRules::ClanColour;
    EXPECT_EQ(RobotOverlayRules::ChooseClanColour(false, false, false, true, false), Clan::InMyClan);
    EXPECT_EQ(RobotOverlayRules::ChooseClanColour(true, true, false, true, false), Clan::InMyClan);
    EXPECT_EQ(RobotOverlayRules::ChooseClanColour(true, false, true, false, true), Clan::InClanUnion);
    EXPECT_EQ(RobotOverlayRules::ChooseClanColour(true, false, true, false, false), Clan::InMyClan);
    EXPECT_EQ(RobotOverlayRules::ChooseClanColour(true, false, true, true, true), Clan::InClanWar);
    EXPECT_EQ(RobotOverlayRules::ChooseClanColour(true, false, false, false, true), Clan::InClanWar);

    using Nation = RobotOverlayRules::NationPicture;
    EXPECT_EQ(RobotOverlayRules::ChooseNationPicture(0, 0), Nation::Plain);
    EXPECT_EQ(RobotOverlayRules::ChooseNationPicture(1, 0), Nation::Government);
    EXPECT_EQ(RobotOverlayRules::ChooseNationPicture(1, 1), Nation::Leader);
    EXPECT_EQ(RobotOverlayRules::ChooseNationPicture(0, 2), Nation::Leader);
}

TEST(RobotOverlayRulesTest, CountersLineListsNonZeroCountersInOrder)
{
    EXPECT_EQ(RobotOverlayRules::CountersText(2, 0, 0, 1, 0), " Х2П1");
    EXPECT_EQ(RobotOverlayRules::CountersText(0, 0, 0, 0, 0), "");
    EXPECT_EQ(RobotOverlayRules::CountersText(1, 2, 3, 4, 5), " Х1С2Б3П4З5");
    // A sum below 1 shows no line even when single counters are set.
    EXPECT_EQ(RobotOverlayRules::CountersText(-1, 1, 0, 0, 0), "");
    EXPECT_EQ(RobotOverlayRules::CountersText(0, 0, 0, 0, 12), " З12");
}

TEST(RobotOverlayRulesTest, DurabilityBarFillIsClampedAndPicksItsImage)
{
    EXPECT_FLOAT_EQ(RobotOverlayRules::BarRatio(2, 100), 0.03f);
    EXPECT_FLOAT_EQ(RobotOverlayRules::BarRatio(-5, 100), 0.03f);
    EXPECT_FLOAT_EQ(RobotOverlayRules::BarRatio(50, 100), 0.5f);
    EXPECT_FLOAT_EQ(RobotOverlayRules::BarRatio(150, 100), 1.0f);
    EXPECT_FLOAT_EQ(RobotOverlayRules::BarRatio(10, 0), 1.0f);

    EXPECT_EQ(RobotOverlayRules::BarImage(1.0f), 0);
    EXPECT_EQ(RobotOverlayRules::BarImage(0.6f), 0);
    EXPECT_EQ(RobotOverlayRules::BarImage(0.59f), 1);
    EXPECT_EQ(RobotOverlayRules::BarImage(0.3f), 1);
    EXPECT_EQ(RobotOverlayRules::BarImage(0.29f), 2);
    EXPECT_EQ(RobotOverlayRules::BarImage(0.03f), 2);
}

TEST(RobotOverlayRulesTest, PositionMovesOnlyBeyondOnePixel)
{
    EXPECT_FLOAT_EQ(RobotOverlayRules::Stabilise(100.0f, 100.9f), 100.0f);
    EXPECT_FLOAT_EQ(RobotOverlayRules::Stabilise(100.0f, 101.0f), 100.0f);
    EXPECT_FLOAT_EQ(RobotOverlayRules::Stabilise(100.0f, 99.2f), 100.0f);
    EXPECT_FLOAT_EQ(RobotOverlayRules::Stabilise(100.0f, 101.5f), 101.5f);
    EXPECT_FLOAT_EQ(RobotOverlayRules::Stabilise(100.0f, 98.5f), 98.5f);

    EXPECT_FALSE(RobotOverlayRules::IsFar(1700.0f, -1700.0f));
    EXPECT_TRUE(RobotOverlayRules::IsFar(1700.5f, 0.0f));
    EXPECT_TRUE(RobotOverlayRules::IsFar(0.0f, -1701.0f));
}

} // namespace
