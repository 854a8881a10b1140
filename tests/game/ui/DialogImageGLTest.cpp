/*
 * Renders dialog images and buttons through the GL widget fixture and checks several things: how a
 * DialogImage turns its Shader attribute into pictures, how textures made at run time replace
 * cached ones, how button pictures are sized and switched by pointer state, and how an ImageList
 * is turned and placed. SetUp installs kIndex as the resource index, so picture numbers in the
 * layouts count into its Shaders list from 1: 3 is ui/panel, 4 is ui/button_normal and 7 is
 * test/later. Image finds a child by name and returns it as an image. Pixel checks read back the
 * frame DrawFrame renders.
 */
#include "game/ui/DialogButton.h"
#include "game/ui/DialogImage.h"
#include "game/ui/DialogStyles.h"
#include "game/render3d/ImageList.h"
#include "tests/game/ui/WidgetGLFixture.h"

#include "engine/2d/Sprite.h"
#include "engine/base/Director.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"

#include <gtest/gtest.h>

#include <filesystem>

using game::testing::PixelNear;
using game::testing::WidgetGLTest;

namespace {

// The sample pictures by the entries the layouts below use.
const char* const kIndex = R"(<Dialogs RootDir="ui/d/"><GroupDialogs Name="Main"><NameFileInfo Value="group.xml"/></GroupDialogs></Dialogs>
<RectangleFiles><Resource Name="rects.xml"/></RectangleFiles>
<Shaders><Resource Name="ui/background"/><Resource Name="ui/cursor"/><Resource Name="ui/panel"/>
<Resource Name="ui/button_normal"/><Resource Name="ui/button_active"/><Resource Name="ui/button_check"/>
<Resource Name="test/later"/></Shaders>
<Fonts><Resource Name="ui/fonts.xml"/></Fonts>)";

class DialogImageGL : public WidgetGLTest {
protected:
    void SetUp() override
    {
        WidgetGLTest::SetUp();
        // The index has to be in place before any test calls OpenBox, and it is only set when the
        // base SetUp produced ui.
        if (ui)
            ui->index = kIndex;
    }
    DialogImage* Image(const std::string& imageName) const
    {
        // Null when no child has that name.
        DialogItem* item = Child(imageName);
        return item ? item->AsImage() : nullptr;
    }
};

} // namespace

TEST_F(DialogImageGL, TheShaderAttributeNamesAnEntryOrThePicturesThemselves)
{
    // Entry picks 3, which is ui/panel. Named lists two names split by ';'. Both 0 and 999 fall
    // outside the Shaders list and load nothing.
    ASSERT_TRUE(OpenBox(R"(<Image Name="Entry" X="0" Y="0" W="64" H="64" Shader="3"/>
<Image Name="Named" X="0" Y="0" W="64" H="64" Shader="ui/panel;ui/background"/>
<Image Name="Zero" X="0" Y="0" W="64" H="64" Shader="0"/>
<Image Name="Beyond" X="0" Y="0" W="64" H="64" Shader="999"/>)"));
    EXPECT_EQ(Image("Entry")->GetSpriteNames(), "ui/panel");
    EXPECT_EQ(Image("Entry")->GetImages().Size(), 1u);
    EXPECT_EQ(Image("Named")->GetImages().Size(), 2u);
    EXPECT_EQ(Image("Zero")->GetSpriteNames(), "");
    EXPECT_TRUE(Image("Zero")->GetImages().Empty());
    EXPECT_TRUE(Image("Beyond")->GetImages().Empty());

    // Out of range empties an image for good.
    DialogImage* entry = Image("Entry");
    // Setting 0 leaves nothing that a later LoadImages can find. Only copying another image's
    // sprites refills the list.
    entry->SetShader(0);
    EXPECT_TRUE(entry->GetImages().Empty());
    entry->LoadImages();
    EXPECT_TRUE(entry->GetImages().Empty());
    entry->CopySprite(*Image("Named"));
    EXPECT_EQ(entry->GetImages().Size(), 2u);
}

TEST_F(DialogImageGL, ATextureMadeAtRunTimeReplacesTheCachedOneAndARefusedOneLeavesNothing)
{
    ASSERT_TRUE(OpenBox(R"(<Image Name="Swatch" X="10" Y="20" W="30" H="40" Shader="3"/>)"));
    DialogImage* swatch = Image("Swatch");
    engine::TextureCache* cache = engine::Director::getInstance()->getTextureCache();

    // Builds a 4 by 2 texture under the cache key and makes it the image's one picture.
    swatch->SetBlankTexture("test/swatch", 4, 2);
    ASSERT_EQ(swatch->GetImages().Size(), 1u);
    EXPECT_TRUE(swatch->HasOwnTexture());
    engine::Texture2D* first = cache->getTextureForKey("test/swatch", false);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(swatch->GetImages().GetImageSize().width, 4.0f);
    // Fitted to its rectangle.
    const engine::Rect box = swatch->GetImages().GetCurrentImage()->getBoundingBox();
    EXPECT_FLOAT_EQ(box.size.width, 30.0f);
    EXPECT_FLOAT_EQ(box.size.height, 40.0f);
    EXPECT_FLOAT_EQ(box.origin.x, 10.0f);
    // The sprite is stretched to the item's 30 by 40 rectangle. Its y counts from the bottom, so
    // the origin is kHeight - (20 + 40).
    EXPECT_FLOAT_EQ(box.origin.y, static_cast<float>(kHeight - 20 - 40));

    // Using the same key again replaces the cached texture instead of reusing it, so the picture
    // and the cache entry are both 8 wide.
    swatch->SetBlankTexture("test/swatch", 8, 8);
    EXPECT_EQ(swatch->GetImages().GetImageSize().width, 8.0f);
    EXPECT_EQ(cache->getTextureForKey("test/swatch", false)->getPixelsWide(), 8);

    // The opening event does not bring the names back over the texture.
    swatch->Call(kEventOpened, 0, 0);
    EXPECT_EQ(swatch->GetImages().GetImageSize().width, 8.0f);

    // An Image with no pixel data is refused, and the list ends empty rather than keeping the 8 by
    // 8 picture. A null image ends the same way.
    auto* empty = new engine::Image();
    swatch->SetTexture("test/refused", empty);
    // The test drops its own reference once SetTexture has returned.
    empty->release();
    EXPECT_TRUE(swatch->GetImages().Empty());
    swatch->SetTexture("test/refused", nullptr);
    EXPECT_TRUE(swatch->GetImages().Empty());
    // The cache belongs to the Director singleton and outlives this test, so the key is removed
    // here.
    cache->removeTextureForKey("test/swatch");
}

TEST_F(DialogImageGL, ButtonPicturesTakeTheTextureSizeOnlyWhenBothAreGiven)
{
    // Half gives only TextureW, which is ignored, so its picture fills 120 by 40. Both gives 60 by
    // 20 and keeps the left edge at X=100.
    ASSERT_TRUE(OpenBox(R"(<Button Name="Half" X="100" Y="100" W="120" H="40" TextureW="60" Normal="4"/>
<Button Name="Both" X="100" Y="200" W="120" H="40" TextureW="60" TextureH="20" Normal="4"/>)"));
    auto boxOf = [this](const char* buttonName) {
        DialogButton* button = Child(buttonName)->AsButton();
        return button->GetPicture(DialogButton::kNormalPicture).GetCurrentImage()->getBoundingBox();
    };
    EXPECT_FLOAT_EQ(boxOf("Half").size.width, 120.0f);
    EXPECT_FLOAT_EQ(boxOf("Half").size.height, 40.0f);
    EXPECT_FLOAT_EQ(boxOf("Both").size.width, 60.0f);
    EXPECT_FLOAT_EQ(boxOf("Both").size.height, 20.0f);
    EXPECT_FLOAT_EQ(boxOf("Both").origin.x, 100.0f);
}

TEST_F(DialogImageGL, AButtonShowsNormalThenActiveUnderThePointerThenCheckAfterItLeft)
{
    // The pictures' inner colours: normal, active and check.
    ASSERT_TRUE(OpenBox(R"(<Button Name="Lamp" X="300" Y="200" W="128" H="32" Normal="4" Active="5" Check="6"/>)"));
    // These are the button's centre: 300 + 128/2 = 364 and 200 + 32/2 = 216.
    const int x = 364;
    const int y = 216;
    std::vector<uint8_t> frame = DrawFrame();
    EXPECT_TRUE(PixelNear(PixelAt(frame, x, y), 0x40, 0x48, 0x50));

    ui->manager.OnMouseMove(x, y);
    frame = DrawFrame();
    EXPECT_TRUE(PixelNear(PixelAt(frame, x, y), 0x50, 0x60, 0x70));

    // A click while the pointer stays over the button keeps the active picture. The check picture
    // appears only after the pointer moves off to (10, 10).
    ui->manager.OnMouseButton(0, true);
    ui->manager.OnMouseButton(0, false);
    frame = DrawFrame();
    EXPECT_TRUE(PixelNear(PixelAt(frame, x, y), 0x50, 0x60, 0x70));

    ui->manager.OnMouseMove(10, 10);
    frame = DrawFrame();
    EXPECT_TRUE(PixelNear(PixelAt(frame, x, y), 0x60, 0x50, 0x20));
}

TEST_F(DialogImageGL, AStylePictureNotYetThereIsMeasuredAgainLater)
{
    ASSERT_TRUE(OpenBox(""));
    const ResourceList& shaders = ui->manager.GetShaders();
    // Entry 4 is ui/button_normal, whose file measures 128 by 32.
    StyleImageChoice button{4};
    EXPECT_EQ(button.GetSize(shaders).width, 128.0f);
    EXPECT_EQ(button.GetSize(shaders).height, 32.0f);

    StyleImageChoice later{7};
    // Entry 7, test/later, has no file yet and measures 0. That zero is not kept: once the 24 by
    // 12 PNG is written, the next GetSize reads the new size.
    EXPECT_EQ(later.GetSize(shaders).width, 0.0f);
    std::filesystem::create_directories(ui->dir.path() + "textures/test");
    // 24 by 12 RGBA pixels, every byte 200.
    const std::vector<unsigned char> pixels(24 * 12 * 4, 200);
    auto* picture = new engine::Image();
    ASSERT_TRUE(picture->initWithRawData(pixels.data(), 24, 12));
    ASSERT_TRUE(picture->saveToFile(ui->dir.path() + "textures/test/later.png"));
    picture->release();
    EXPECT_EQ(later.GetSize(shaders).width, 24.0f);
    EXPECT_EQ(later.GetSize(shaders).height, 12.0f);
}

TEST_F(DialogImageGL, AnAngleTurnsThePictureAboutItsCentreAndAListPlacedByUiUnitsFollowsTheScale)
{
    // Red on the left half, blue on the right.
    engine::testing::PngSpec png;
    // PNG colour type 2 is truecolour with three bytes per pixel, which matches the rows built
    // below.
    png.width = 8;
    png.height = 4;
    png.colorType = 2;
    for (int y = 0; y < png.height; ++y) {
        for (int x = 0; x < png.width; ++x)
            png.rows.insert(png.rows.end(), {static_cast<uint8_t>(x < 4 ? 255 : 0), 0, static_cast<uint8_t>(x < 4 ? 0 : 255)});
    }
    const engine::testing::Bytes bytes = engine::testing::makePng(png);
    ui->dir.write("textures/test/halves.png", std::string(bytes.begin(), bytes.end()));
    // The picture is stretched over x 300..500 and y 200..300. Red covers x 300..400 and blue
    // covers 400..500, so the probes at 320 and 480 each fall inside one half.
    ASSERT_TRUE(OpenBox(R"(<Image Name="Halves" X="300" Y="200" W="200" H="100" Shader="test/halves"/>)"));
    DialogImage* image = Image("Halves");
    ASSERT_NE(image, nullptr);
    ASSERT_FALSE(image->GetImages().Empty());

    std::vector<uint8_t> frame = DrawFrame();
    EXPECT_TRUE(PixelNear(PixelAt(frame, 320, 250), 255, 0, 0));
    EXPECT_TRUE(PixelNear(PixelAt(frame, 480, 250), 0, 0, 255));
    // Half a turn: the halves change sides about the item's centre.
    image->angle = 180.0f;
    // After Invalidate the sprite carries the new angle, and the half turn is about the centre
    // (400, 250).
    image->Invalidate();
    EXPECT_FLOAT_EQ(image->GetImages().GetCurrentImage()->getRotation(), 180.0f);
    frame = DrawFrame();
    EXPECT_TRUE(PixelNear(PixelAt(frame, 320, 250), 0, 0, 255));
    EXPECT_TRUE(PixelNear(PixelAt(frame, 480, 250), 255, 0, 0));

    // A list placed by UI units: the window's rectangle of the manager
    // (here scale 1), its centre with y from the bottom.
    const DialogRect window = ui->manager.UiToScreen(10.0f, 20.0f, 100.0f, 50.0f);
    ImageList list;
    list.Load("test/halves");
    list.SetRotation(90.0f);
    list.SetDialogRect(ui->manager, 10.0f, 20.0f, 100.0f, 50.0f);
    engine::Sprite* sprite = list.GetCurrentImage();
    ASSERT_NE(sprite, nullptr);
    // The 8 by 4 texture is stretched to the window rectangle, so each scale is the window size
    // divided by the texture size.
    EXPECT_FLOAT_EQ(sprite->getScaleX(), window.w / 8.0f);
    EXPECT_FLOAT_EQ(sprite->getScaleY(), window.h / 4.0f);
    // The centre x is 10 + 100/2 = 60. The centre y is 20 + 50/2 = 45 down from the top, which is
    // 555 counted from the bottom of a 600-high screen.
    EXPECT_EQ(sprite->getPosition(), engine::Vec2(60.0f, 555.0f));
    EXPECT_FLOAT_EQ(sprite->getRotation(), 90.0f);
}
