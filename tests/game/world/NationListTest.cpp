/*
 * Tests how a nation list loads from an XML element: the ids, names and texts, friend lists
 * resolved by name, relations, and picture names. The fixture parses each text and loads it into
 * the same NationList, so a second load can be checked to replace the first.
 */
#include "game/world/NationList.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <string>
#include <vector>

namespace {

class NationListTest : public ::testing::Test {
protected:
    void Load(const std::string& text)
    {
        // A failed parse ends only this helper; the calling test goes on running.
        ASSERT_EQ(document.Parse(text.c_str()), tinyxml2::XML_SUCCESS);
        nations.Load(document.FirstChildElement("NationList"));
    }

    tinyxml2::XMLDocument document;
    NationList nations;
};

TEST_F(NationListTest, ReadsNationsWithWorkingRecordIdsAndFriendsByFirstName)
{
    Load(R"(<NationList>
              <Nation Id="0" Name="North" Shader="nation_north" FullName="Northern Union">
                <FriendList><Friend Name="South"/><Friend Name="Nowhere"/><Friend Name="East"/></FriendList>
              </Nation>
              <Nation Id="1" Name="South"><FriendList><Friend Name="North"/></FriendList></Nation>
              <Nation Name="East"/>
              <Nation Id="3" Name="South" Shader="second_south"/>
              <Nation Id="x" Name="West"><FriendList><Friend Name="South"/><Friend Name="West"/></FriendList></Nation>
              <Other Id="9" Name="Ignored"/>
            </NationList>)");
    // Only Nation elements count; the Other element is skipped, which leaves five.
    ASSERT_EQ(nations.Size(), 5u);
    // A missing or non-numeric Id takes the previous nation's id, so East gets 1 and West gets 3.
    const std::vector<int32_t> ids = {0, 1, 1, 3, 3};
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(nations.GetNation(i)->id, ids[static_cast<size_t>(i)]) << i;

    const Nation& north = *nations.GetNation(0);
    EXPECT_EQ(north.name, "North");
    EXPECT_EQ(north.fullName, "Northern Union");
    EXPECT_EQ(north.imageName, "nation_north");
    // The two nations named "South": friends refer to the first; unknown
    // names are dropped.
    EXPECT_EQ(north.friends, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(nations.GetNation(1)->friends, (std::vector<int32_t>{0}));
    // Texts are not carried over from the previous nation.
    EXPECT_TRUE(nations.GetNation(2)->imageName.empty());
    EXPECT_TRUE(nations.GetNation(2)->fullName.empty());
    // West can name itself, which resolves to its own index 4, and South resolves to the first
    // South at 1.
    EXPECT_EQ(nations.GetNation(4)->friends, (std::vector<int32_t>{1, 4}));

    // GetNation takes a list index and returns null outside 0 to Size-1.
    EXPECT_EQ(nations.GetNation(-1), nullptr);
    EXPECT_EQ(nations.GetNation(5), nullptr);

    // A new load replaces the list.
    Load("<NationList><Nation Id=\"7\" Name=\"Only\"/></NationList>");
    ASSERT_EQ(nations.Size(), 1u);
    EXPECT_EQ(nations.GetNation(0)->id, 7);
}

TEST_F(NationListTest, RelationIsFriendlyForTheOwnIdAndFriends)
{
    Load(R"(<NationList><Nation Id="0" Name="A"/>
              <Nation Id="1" Name="B"><FriendList><Friend Name="C"/></FriendList></Nation>
              <Nation Id="2" Name="C"/></NationList>)");
    const Nation& a = *nations.GetNation(0);
    // A nation's own id gives 2, a listed friend gives 2, and anything else gives 1, negative
    // values included. A has no friends, so only 0 gives 2.
    EXPECT_EQ(a.GetRelation(0), 2);
    EXPECT_EQ(a.GetRelation(1), 1);
    EXPECT_EQ(a.GetRelation(2), 1);
    const Nation& b = *nations.GetNation(1);
    EXPECT_EQ(b.GetRelation(1), 2);
    EXPECT_EQ(b.GetRelation(2), 2);
    EXPECT_EQ(b.GetRelation(0), 1);
    EXPECT_EQ(b.GetRelation(-1), 1);
}

TEST_F(NationListTest, WithoutAnImageNameThereAreNoPictures)
{
    Load(R"(<NationList><Nation Id="0" Name="A" Shader="emblem_a"/><Nation Id="1" Name="B"/></NationList>)");
    // The big picture name is the image name with "_big" added.
    EXPECT_EQ(nations.GetNation(0)->GetBigImageName(), "emblem_a_big");
    Nation& b = *nations.GetNation(1);
    // With no image name, the big name is empty and all three picture getters return null.
    EXPECT_EQ(b.GetBigImageName(), "");
    EXPECT_EQ(b.GetImage(), nullptr);
    EXPECT_EQ(b.GetGovImage(), nullptr);
    EXPECT_EQ(b.GetLeaderImage(), nullptr);
}

} // namespace
