/*
 * Renders a dialog in a real GL context and samples pixels to check the cursor. Over an item with
 * a MouseShader, that item's cursor is drawn centred on the pointer. Away from the item, the
 * manager's default cursor returns. The fixture's index lists the shader resources, the manager
 * draws through a DialogLayer placed in a scene, and pixelAt counts rows from the bottom, so each
 * pointer y is flipped against kHeight.
 */
#include "game/ui/DialogManager.h"
#include "tests/game/ui/UiFixture.h"
#include "tests/game/ui/WidgetGLFixture.h"

#include "engine/2d/Node.h"
#include "engine/2d/Scene.h"
#include "engine/base/Director.h"
#include "engine/renderer/Renderer.h"
#include "tests/support/DirectorGLFixture.h"
#include "tests/support/GLTestContext.h"

#include <gtest/gtest.h>

using game::testing::DialogLayer;
using game::testing::PixelNear;
using game::testing::UiFixture;

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;

} // namespace

TEST(DialogCursorGL, AnItemsMouseShaderShowsItsCursorAndLeavingBringsTheDefaultBack)
{
    engine::testing::DirectorGLFixture fixture(kWidth, kHeight);
    KORVANT_REQUIRE_GL_CONTEXT(fixture);
    engine::Director* director = fixture.director();
    director->getRenderer()->setClearColor(engine::Color4F(0.0f, 0.0f, 0.0f, 1.0f));
    director->setProjection(engine::Director::Projection::_2D);

    UiFixture ui;
    // Files are looked up in the fixture's directory first and then in the shared resources.
    engine::FileUtils::getInstance()->setSearchPaths({ui.dir.path(), KORVANT_RESOURCES});
    ui.index = R"(<Dialogs RootDir="ui/d/"><GroupDialogs Name="Main"><NameFileInfo Value="group.xml"/></GroupDialogs></Dialogs>
<RectangleFiles><Resource Name="rects.xml"/></RectangleFiles>
<Shaders><Resource Name="ui/background"/><Resource Name="ui/cursor"/><Resource Name="ui/panel"/><Resource Name="ui/panel"/>
<Resource Name="ui/panel"/><Resource Name="ui/panel"/><Resource Name="ui/cursor_use"/></Shaders>)";
    ui.Declare("Box", 1000, R"(<Box Id="1000" Rect="All"><Item Name="Usable" X="300" Y="200" W="200" H="200" MouseShader="7"/></Box>)");
    ASSERT_TRUE(ui.Load());
    // The cursor is drawn only with cursorOn set, and defaultCursor picks the picture shown off
    // the item.
    ui.manager.cursorOn = true;
    ui.manager.defaultCursor = 2;
    ASSERT_TRUE(ui.manager.OpenDialog("Box"));

    engine::Scene* scene = engine::Scene::create();
    auto* layer = new DialogLayer(ui.manager);
    layer->autorelease();
    scene->addChild(layer);
    director->runWithScene(scene);

    // The cursor is centred on the pointer: its picture's middle lies under it.
    ui.manager.OnMouseMove(400, 300);
    std::vector<uint8_t> frame = fixture.drawFrame();
    // (400, 300) is the centre of Usable, which spans x 300 to 500 and y 200 to 400, so the item's
    // cursor shows there.
    EXPECT_TRUE(PixelNear(fixture.pixelAt(frame, 400, kHeight - 300), 0, 192, 0));

    // The default arrow: its white stem runs down from the pointer.
    ui.manager.OnMouseMove(200, 300);
    frame = fixture.drawFrame();
    // (200, 300) is outside Usable, so the default arrow is sampled 7 pixels below the pointer. A
    // point 10 pixels to its left, and the old centre, are black.
    EXPECT_TRUE(PixelNear(fixture.pixelAt(frame, 200, kHeight - 1 - 307), 255, 255, 255));
    EXPECT_TRUE(PixelNear(fixture.pixelAt(frame, 200 - 10, kHeight - 1 - 300), 0, 0, 0));
    EXPECT_TRUE(PixelNear(fixture.pixelAt(frame, 400, kHeight - 300), 0, 0, 0));
    // All dialogs are destroyed while the director and GL context still exist.
    ui.manager.DestroyAll();
}
