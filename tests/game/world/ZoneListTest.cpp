/*
 * Tests loading zone rectangles from a "Zones" XML element into a ZoneList and the point queries
 * over them. The fixture wraps child markup in a "Zones" element, parses it with tinyxml2 and
 * hands it to the list, and each load replaces whatever the list held. Only zones of type "None"
 * and "Influence" are kept, the latter as InfluenceZone, whose "Damage" child sets the damage flag
 * with impact and energy. The queries treat each rectangle as half-open and, where several zones
 * match, pick by file order, enabled state and name as each test shows.
 */
#include "game/world/InfluenceZone.h"
#include "game/world/ZoneList.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <string>

namespace {

// A "Zones" element of the given children, loaded into a fresh list.
class ZoneListTest : public ::testing::Test {
protected:
    void Load(const std::string& children)
    {
        const std::string text = "<Zones>" + children + "</Zones>";
        // On a parse failure this returns from Load alone, leaving the list as it was, and the
        // test goes on.
        ASSERT_EQ(document.Parse(text.c_str()), tinyxml2::XML_SUCCESS);
        zones.Load(document.FirstChildElement("Zones"));
    }

    tinyxml2::XMLDocument document;
    ZoneList zones;
};

TEST_F(ZoneListTest, ReadsTheTwoKindsAndSkipsOtherTypes)
{
    Load(R"(<Zone Type="None" Id="4" Name="Harbour" X1="-100" Y1="-50" X2="100" Y2="50" Safe="1" NoRecharge="7"/>
            <Zone Type="Town" Id="99" X1="0" Y1="0" X2="10" Y2="10"/>
            <Zone Id="98" X1="0" Y1="0" X2="10" Y2="10"/>
            <Other Type="None" Id="97"/>
            <Zone Type="Influence" Id="6" X2="10" Y2="10"><Damage Impact="2.5" Energy="-1.25"/></Zone>
            <Zone Type="Influence" Id="2" X2="10" Y2="10"/>)");
    // Of six elements only three are kept: type "Town", a zone with no type and an element not
    // named "Zone" are dropped.
    ASSERT_EQ(zones.GetZones().size(), 3u);
    // Skipped zones do not count for the highest id.
    EXPECT_EQ(zones.GetHighestId(), 6);

    const Zone& harbour = *zones.GetZones()[0];
    EXPECT_EQ(harbour.type, Zone::kTypeNone);
    EXPECT_EQ(harbour.id, 4);
    EXPECT_EQ(harbour.name, "Harbour");
    // NoRecharge="7" sets its bit just as "1" would; any non-zero number counts.
    EXPECT_EQ(harbour.flags, Zone::kSafe | Zone::kNoRecharge);
    // Enable is 1 when the attribute is absent.
    EXPECT_EQ(harbour.enable, 1);
    EXPECT_EQ(harbour.x1, -100);
    EXPECT_EQ(harbour.y2, 50);

    const auto& damaging = static_cast<const InfluenceZone&>(*zones.GetZones()[1]);
    EXPECT_EQ(damaging.type, Zone::kTypeInfluence);
    EXPECT_EQ(damaging.flags, Zone::kDamage);
    EXPECT_FLOAT_EQ(damaging.impact, 2.5f);
    EXPECT_FLOAT_EQ(damaging.energy, -1.25f);

    // Without "Damage": no damage flag and no values.
    const auto& harmless = static_cast<const InfluenceZone&>(*zones.GetZones()[2]);
    EXPECT_FALSE(harmless.HasFlag(Zone::kDamage));
    EXPECT_EQ(harmless.impact, 0.0f);
    EXPECT_EQ(harmless.energy, 0.0f);
    EXPECT_TRUE(harmless.name.empty());

    // A new load replaces the zones and the highest id.
    Load(R"(<Zone Type="None" Id="-3"/>)");
    EXPECT_EQ(zones.GetZones().size(), 1u);
    // The highest id does not fall below 0, so a lone zone with id -3 leaves it at 0.
    EXPECT_EQ(zones.GetHighestId(), 0);
    // A null element leaves the list empty.
    zones.Load(nullptr);
    EXPECT_TRUE(zones.GetZones().empty());
}

TEST_F(ZoneListTest, FlagAttributesSetTheirBitOnlyForANonZeroNumber)
{
    struct Case {
        const char* attribute;
        const char* value;
        uint32_t flags;
    };
    const Case cases[] = {
        {"Safe", "1", Zone::kSafe},
        {"Safe", "2", Zone::kSafe},
        {"Safe", "-1", Zone::kSafe},
        {"Safe", "0", 0},
        {"Safe", "yes", 0},
        {"Safe", "", 0},
        {"Pvp", "1", Zone::kPvp},
        {"NoTeleport", "1", Zone::kNoTeleport},
        {"NoEnterGame", "1", Zone::kNoEnterGame},
        {"ConstCrime", "1", Zone::kConstCrime},
        {"NoRecharge", "1", Zone::kNoRecharge},
        {"FutBox", "1", Zone::kFutBox},
        {"NoUseTeleportator", "1", Zone::kNoUseTeleportator},
        {"NoInitMonster", "1", Zone::kNoInitMonster},
        // The damage bit comes only from a "Damage" element.
        {"Damage", "1", 0},
    };
    for (const Case& c : cases) {
        Load(std::string("<Zone Type=\"None\" ") + c.attribute + "=\"" + c.value + "\"/>");
        ASSERT_EQ(zones.GetZones().size(), 1u);
        EXPECT_EQ(zones.GetZones()[0]->flags, c.flags) << c.attribute << "=" << c.value;
    }
}

TEST_F(ZoneListTest, EnableIsOnUnlessTheFileSaysZero)
{
    const struct {
        const char* attribute;
        uint8_t enable;
    } cases[] = {{"", 1}, {"Enable=\"1\"", 1}, {"Enable=\"5\"", 1}, {"Enable=\"0\"", 0}, {"Enable=\"off\"", 1}};
    for (const auto& c : cases) {
        Load(std::string("<Zone Type=\"None\" ") + c.attribute + "/>");
        EXPECT_EQ(zones.GetZones()[0]->enable, c.enable) << c.attribute;
    }
}

TEST_F(ZoneListTest, PointsOnTheLowCornerAreInsideAndOnTheHighCornerOutside)
{
    Load(R"(<Zone Type="None" Name="A" Safe="1" X1="10" Y1="20" X2="30" Y2="40"/>)");
    const struct {
        int32_t x;
        int32_t y;
        bool inside;
    } cases[] = {{10, 20, true}, {29, 39, true}, {30, 25, false}, {15, 40, false}, {9, 25, false}, {15, 19, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(zones.FindSafeZone(c.x, c.y) != nullptr, c.inside) << c.x << "," << c.y;
        EXPECT_EQ(zones.FindNamedZone(c.x, c.y) != nullptr, c.inside) << c.x << "," << c.y;
    }
}

TEST_F(ZoneListTest, QueriesAnswerTheLastMatchInFileOrder)
{
    Load(R"(<Zone Type="None" Id="1" Name="Wide" Safe="1" NoTeleport="1" NoEnterGame="1" ConstCrime="1"
                 NoRecharge="1" X1="0" Y1="0" X2="100" Y2="100"/>
            <Zone Type="Influence" Id="2" Name="Inner" Safe="1" NoTeleport="1" NoEnterGame="1" ConstCrime="1"
                  NoRecharge="1" X1="10" Y1="10" X2="20" Y2="20"/>
            <Zone Type="None" Id="3" Name="Off" Safe="1" Enable="0" X1="40" Y1="40" X2="50" Y2="50"/>
            <Zone Type="None" Id="4" Safe="1" X1="60" Y1="60" X2="70" Y2="70"/>)");
    using Query = const Zone* (ZoneList::*)(int32_t, int32_t) const;
    for (Query query : {&ZoneList::FindSafeZone, &ZoneList::FindNoTeleportZone, &ZoneList::FindNoEnterGameZone,
                        &ZoneList::FindConstCrimeZone, &ZoneList::FindNoRechargeZone}) {
        // At (15, 15) both Wide and Inner contain the point, and the later Inner wins; an
        // influence zone answers the flag queries as well.
        ASSERT_NE((zones.*query)(15, 15), nullptr);
        EXPECT_EQ((zones.*query)(15, 15)->id, 2);
        EXPECT_EQ((zones.*query)(5, 5)->id, 1);
        EXPECT_EQ((zones.*query)(150, 5), nullptr);
    }
    // A disabled zone still counts for the flag queries, not for the name.
    EXPECT_EQ(zones.FindSafeZone(45, 45)->id, 3);
    // Zone 3 is disabled, so FindNamedZone passes over it to Wide, which also contains (45, 45).
    EXPECT_EQ(zones.FindNamedZone(45, 45)->id, 1);
    // A zone without a name is never the named one.
    EXPECT_EQ(zones.FindSafeZone(65, 65)->id, 4);
    EXPECT_EQ(zones.FindNamedZone(65, 65)->id, 1);
    EXPECT_EQ(zones.FindNamedZone(15, 15)->id, 2);
}

TEST_F(ZoneListTest, PvpTakesTheLastEnabledZoneElseTheFirstDisabledOne)
{
    Load(R"(<Zone Type="None" Id="1" Pvp="1" Enable="0" X2="100" Y2="100"/>
            <Zone Type="None" Id="2" Pvp="1" X2="50" Y2="50"/>
            <Zone Type="None" Id="3" Pvp="1" X2="30" Y2="30"/>
            <Zone Type="None" Id="4" Pvp="1" Enable="0" X2="100" Y2="100"/>
            <Zone Type="None" Id="5" Enable="1" X2="100" Y2="100"/>)");
    // At (10, 10) zones 1 to 4 match and the enabled ones are 2 and 3, so the later, 3, is
    // returned. At (40, 40) only 2 is enabled. At (70, 70) only the disabled 1 and 4 match, so the
    // first, 1, is returned. Zone 5 has no Pvp bit and never counts.
    EXPECT_EQ(zones.FindPvpZone(10, 10)->id, 3);
    EXPECT_EQ(zones.FindPvpZone(40, 40)->id, 2);
    EXPECT_EQ(zones.FindPvpZone(70, 70)->id, 1);
    EXPECT_EQ(zones.FindPvpZone(170, 70), nullptr);
}

} // namespace
