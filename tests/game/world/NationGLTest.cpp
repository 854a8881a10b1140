/*
 * Checks in a GL context that a nation's emblem, government and leader pictures are loaded from
 * its image name plus fixed suffixes on first use, that they are kept between calls, and that the
 * leader picture can still be got after FreeImages.
 */
#include "tests/game/render3d/ToolkitGLFixture.h"

#include "game/world/NationList.h"

#include "engine/2d/Sprite.h"

#include <tinyxml2.h>

#include <string>

using namespace toolkit_testing;

namespace {

class NationGL : public ToolkitGLTest {
protected:
    // A missing image gives a size of -1 by -1, so a null result and a loaded picture always
    // compare unequal.
    static engine::Size SizeOf(ImageList* image)
    {
        return image ? image->GetImageSize() : engine::Size(-1.0f, -1.0f);
    }
};

TEST_F(NationGL, EmblemsComeFromTheImageNameOnFirstUseAndGoWithFreeImages)
{
    // The pictures are named after the Shader attribute, plain and with "_gov" and "_leader"
    // added. Each has its own size, so a mix-up shows.
    writePicture("emblem", 4, 2);
    writePicture("emblem_gov", 6, 3);
    writePicture("emblem_leader", 8, 5);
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
    // After FreeImages, the leader picture comes back again at its original size.
    EXPECT_EQ(SizeOf(nation.GetLeaderImage()), engine::Size(8, 5));
}

} // namespace
