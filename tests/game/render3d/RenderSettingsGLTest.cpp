/*
 * Under a GL fixture, writes three square pictures and registers them as the interface's Shaders
 * list, then loads a settings file whose shader ids point into that list. Each image list is
 * checked by the width of the picture it loaded. Out-of-range ids should leave lists empty, and a
 * marker's ColorRGB should tint its sprite.
 */
#include "tests/game/render3d/ToolkitGLFixture.h"

#include "game/render3d/RenderSettings.h"
#include "game/render3d/ResourceList.h"

#include "engine/2d/Sprite.h"

#include <tinyxml2.h>

#include <string>

using namespace toolkit_testing;

namespace {

// The interface's Shaders list names pictures of three sizes; the settings'
// image lists show which entry they were given by the size they load.
class RenderSettingsGL : public ToolkitGLTest {
protected:
    void SetUp() override
    {
        ToolkitGLTest::SetUp();
        // When the base fixture skipped or failed fatally, nothing further is prepared.
        if (HasFatalFailure() || IsSkipped())
            return;
        // Sides 2, 3 and 5 stand for entries 1, 2 and 3 of the list, so a loaded width names the
        // entry that was used.
        for (const auto& [name, side] : {std::pair{"one", 2}, std::pair{"two", 3}, std::pair{"three", 5}})
            writePicture(name, side, side);
        tinyxml2::XMLDocument document;
        document.Parse(R"(<Shaders><Resource Name="one"/><Resource Name="two"/><Resource Name="three"/></Shaders>)");
        shaders.ReadXml(document.FirstChildElement("Shaders"));
        // The list is registered by address, so TearDown must clear it before this fixture member
        // is destroyed.
        ImageList::SetInterfaceShaders(&shaders);
    }
    void TearDown() override
    {
        ImageList::SetInterfaceShaders(nullptr);
        ToolkitGLTest::TearDown();
    }

    // Pictures are square, so the width alone tells which one was loaded.
    static float Side(const ImageList& image) { return image.GetImageSize().width; }

    ResourceList shaders;
};

TEST_F(RenderSettingsGL, ImageListsTakeTheShadersEntriesTheFileNames)
{
    // Shader ids count from 1: id 1 is the 2-pixel picture, id 2 the 3-pixel one and id 3 the
    // 5-pixel one; ids 0 and 9 fall outside the three entries.
    const std::string file = dir.write("ClientRenderSettings.xml", R"(<RenderSettings>
      <RobotHead>
        <Name ShaderIdCircle="2"/>
        <ProgressHP ShaderIdFull="1" ShaderIdMid="3" ShaderIdSmall="9"/>
        <Teleportation><Shader Box="3" Indicator="2" IndicatorBackground="0"/></Teleportation>
      </RobotHead>
      <MapView><Quest Shader="3" ColorRGB="10 20 300"/><City Shader="1"/></MapView>
    </RenderSettings>)");
    RenderSettings settings;
    ASSERT_TRUE(settings.Load(file));
    EXPECT_EQ(Side(settings.robotNameCircle), 3.0f);
    EXPECT_EQ(Side(settings.healthBarFull), 2.0f);
    EXPECT_EQ(Side(settings.healthBarMiddle), 5.0f);
    // Entries outside the list leave the image list empty.
    EXPECT_TRUE(settings.healthBarSmall.Empty());
    EXPECT_EQ(Side(settings.teleportation.box), 5.0f);
    EXPECT_EQ(Side(settings.teleportation.indicator), 3.0f);
    EXPECT_TRUE(settings.teleportation.indicatorBackground.Empty());

    const ImageList& quest = settings.mapMarkers[RenderSettings::kMarkerQuest].image;
    ASSERT_NE(quest.GetCurrentImage(), nullptr);
    EXPECT_EQ(Side(quest), 5.0f);
    // A blue component written as 300 is expected to come out as 255.
    EXPECT_EQ(quest.GetCurrentImage()->getColor(), engine::Color3B(10, 20, 255));
    // Without "ColorRGB" the picture keeps its own colours.
    const ImageList& city = settings.mapMarkers[RenderSettings::kMarkerCity].image;
    ASSERT_NE(city.GetCurrentImage(), nullptr);
    EXPECT_EQ(city.GetCurrentImage()->getColor(), engine::Color3B::WHITE);
}

} // namespace
