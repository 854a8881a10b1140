#include "tests/game/world/ToolkitGLFixture.h"

#include "game/world/NationList.h"

#include "engine/2d/Sprite.h"
#include "tests/engine/renderer/ImageFixtures.h"

#include <tinyxml2.h>

#include <string>

using namespace toolkit_testing;

namespace {

class NationGL : public ToolkitGLTest {
protected:
    // A plain picture of that size under textures/.
    void WritePicture(const std::string& name, int width, int height)
    {
        engine::testing::PngSpec png;
        png.width = width;
        png.height = height;
        png.colorType = 2;
        png.rows.assign(static_cast<size_t>(width * height * 3), 200);
        const engine::testing::Bytes bytes = engine::testing::makePng(png);
        dir.write("textures/" + name + ".png", std::string(bytes.begin(), bytes.end()));
    }

    static engine::Size SizeOf(ImageList* image)
    {
        return image ? image->GetImageSize() : engine::Size(-1.0f, -1.0f);
    }
};

TEST_F(NationGL, EmblemsComeFromTheImageNameOnFirstUseAndGoWithFreeImages)
{
    WritePicture("emblem", 4, 2);
    WritePicture("emblem_gov", 6, 3);
    WritePicture("emblem_leader", 8, 5);
    tinyxml2::XMLDocument document;
    ASSERT_EQ(document.Parse(R"(<NationList><Nation Id="0" Name="A" Shader="emblem"/></NationList>)"),
              tinyxml2::XML_SUCCESS);
    NationList nations;
    nations.Load(document.FirstChildElement("NationList"));
    Nation& nation = *nations.GetNation(0);

    ImageList* image = nation.GetImage();
    ImageList* gov = nation.GetGovImage();
    EXPECT_EQ(SizeOf(image), engine::Size(4, 2));
    EXPECT_EQ(SizeOf(gov), engine::Size(6, 3));
    EXPECT_EQ(SizeOf(nation.GetLeaderImage()), engine::Size(8, 5));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->framePeriod, 300);
    // Made once.
    EXPECT_EQ(nation.GetImage(), image);
    EXPECT_EQ(nation.GetGovImage(), gov);

    nations.FreeImages();
    EXPECT_EQ(SizeOf(nation.GetLeaderImage()), engine::Size(8, 5));
}

} // namespace
