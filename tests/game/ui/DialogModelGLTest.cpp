/*
 * Drives a dialog's model items through the real renderer to check when they draw, where the model
 * sits, how a second shader overlays it and when the world counts as ready. SetUp writes an
 * interface index listing a blue picture, the robot's material and a green texture, then starts
 * the renderer and registers the fog shaders. TearDown waits for pending loads before it frees
 * models, shuts the renderer and clears the draw counts. Loads are asynchronous, so each test
 * first asks for a handle, then calls pumpUntil, and only then prepares an instance or draws a
 * frame.
 */
#include "game/client/Client.h"
#include "game/ui/DialogModel.h"
#include "game/client/Interface.h"
#include "game/render3d/DrawQueue.h"
#include "game/render3d/FogShaders.h"
#include "game/render3d/ModelInstance.h"
#include "game/render3d/ModelRegistry.h"
#include "game/render3d/Render3D.h"
#include "game/render3d/RenderLayers.h"
#include "game/render3d/ToolkitClientHooks.h"
#include "game/render3d/ToolkitState.h"
#include "game/render3d/ToolkitTextures.h"
#include "game/world/WorldManager.h"
#include "tests/game/ui/WidgetGLFixture.h"
#include "tests/support/TestTime.h"

#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"
#include "engine/renderer/CustomCommand.h"
#include "engine/renderer/Renderer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

using game::testing::PixelNear;
using game::testing::WidgetGLTest;

namespace {

// The interface's Models list names the sample robot and its Shaders list
// the robot's material; a blue picture stands behind. A green texture is
// there for a second pass.
const char* const kModelIndex = R"(<Dialogs RootDir="ui/d/"><GroupDialogs Name="Main"><NameFileInfo Value="group.xml"/></GroupDialogs></Dialogs>
<RectangleFiles><Resource Name="rects.xml"/></RectangleFiles>
<Shaders><Resource Name="test/blue"/><Resource Name="robot"/><Resource Name="test/green"/></Shaders>
<Models><Resource Name="models/robot"/></Models>
<Fonts><Resource Name="ui/fonts.xml"/></Fonts>)";

class DialogModelGL : public WidgetGLTest {
protected:
    void SetUp() override
    {
        WidgetGLTest::SetUp();
        // When the base fixture left ui null, all GL setup is skipped here, and TearDown skips the
        // matching cleanup.
        if (!ui)
            return;
        ui->index = kModelIndex;
        game::testing::WriteSolidPicture(ui->dir, "test/blue", 8, 8, 0, 0, 255);
        WriteSolidTga("test/green", 0, 255, 0);
        // A fatal failure inside SetUp makes gtest skip the test body, so no test runs without a
        // renderer.
        ASSERT_TRUE(RendererInit());
        RegisterFogShaders();
        // The tests' eye-space numbers depend on these planes, and the first test checks that
        // drawing leaves the far distance unchanged.
        Toolkit().nearDistance = 1.0f;
        Toolkit().farDistance = 500.0f;
    }
    void TearDown() override
    {
        if (ui) {
            // Pending model and texture loads are drained before anything is freed, so freeing
            // does not overlap a running load. The result is ignored, so the cleanup still runs
            // after a timeout.
            pumpUntil([] { return ModelLoadsInFlight() == 0 && TextureLoadsInFlight() == 0; });
            ModelsFreeAll();
            RendererShutdown();
            FreeWorldRenderGroups();
            DrawPass().ResetCounts();
        }
        WidgetGLTest::TearDown();
    }

    // An 8 by 8 picture of one colour as the 3D toolkit reads textures: an
    // uncompressed TGA, blue, green and red per pixel.
    void WriteSolidTga(const std::string& name, uint8_t red, uint8_t green, uint8_t blue)
    {
        // The 18-byte header is followed by 64 three-byte pixels, one for each cell of the 8 by 8
        // picture.
        std::string bytes(18, '\0');
        bytes[2] = 2;
        bytes[12] = 8;
        bytes[14] = 8;
        bytes[16] = 24;
        for (int i = 0; i < 64; ++i)
            bytes += {static_cast<char>(blue), static_cast<char>(green), static_cast<char>(red)};
        ui->dir.write("textures/" + name + ".tga", bytes);
    }

    // Ticks the director's scheduler with a zero delta and yields until the condition holds. It
    // returns false once the scaled 30-second deadline passes, so a stuck load fails the test's
    // ASSERT instead of hanging it.
    bool pumpUntil(const std::function<bool()>& condition)
    {
        const auto deadline = std::chrono::steady_clock::now() + engine::testing::scaled(std::chrono::seconds(30));
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            engine::Director::getInstance()->getScheduler()->update(0.0f);
            std::this_thread::yield();
        }
        return true;
    }

    DialogModel* View(const char* viewName) const
    {
        DialogItem* item = Child(viewName);
        // This is null when the child is missing or is not a model item, which is why tests assert
        // on it before use.
        return item && item->GetType() == DialogItem::kKindModel ? static_cast<DialogModel*>(item) : nullptr;
    }

    // Whether the model view made the renderer draw what was queued before it.
    bool Flushes(DialogModel* view)
    {
        engine::Renderer* renderer = engine::Director::getInstance()->getRenderer();
        int ran = 0;
        engine::CustomCommand marker;
        // The marker goes into the queue before the view is shown. If showing the view made the
        // renderer flush, the marker has run exactly once by the next line.
        marker.init(0.0f);
        marker.func = [&ran] { ++ran; };
        renderer->addCommand(&marker);
        DialogModelShow(view);
        const bool flushed = ran == 1;
        // Rendering afterwards runs the marker if no flush ran it, so the stack-allocated command
        // is not left queued once this returns.
        renderer->render();
        return flushed;
    }
};

} // namespace

TEST_F(DialogModelGL, WithoutAModelAShaderOrALoadedEntryNothingIsDrawnOrFlushed)
{
    // Each of the first three views lacks one thing: NoModel has no Model, NoShader has no Shader,
    // and Beyond names model 5 while the Models list has one entry.
    ASSERT_TRUE(OpenBox(R"(<Model Name="NoModel" X="300" Y="200" W="200" H="200" Shader="2"/>
<Model Name="NoShader" X="300" Y="200" W="200" H="200" Model="1"/>
<Model Name="Beyond" X="300" Y="200" W="200" H="200" Model="5" Shader="2"/>
<Model Name="Robot" X="300" Y="200" W="200" H="200" Model="1" Shader="2"/>)"));
    for (const char* viewName : {"NoModel", "NoShader", "Beyond"}) {
        DialogModel* view = View(viewName);
        ASSERT_NE(view, nullptr) << viewName;
        EXPECT_FALSE(Flushes(view)) << viewName;
        ModelInstance record;
        EXPECT_FALSE(view->PrepareInstance(record)) << viewName;
    }
    // The robot draws once its model has loaded; until then it is skipped.
    DialogModel* robot = View("Robot");
    // Asking for the handle starts the load and already returns a nonzero handle before the model
    // has arrived.
    EXPECT_NE(robot->GetModelHandle(), 0);
    ASSERT_TRUE(pumpUntil([] { return ModelLoadsInFlight() == 0; }));
    const float farBefore = Toolkit().farDistance;
    EXPECT_TRUE(Flushes(robot));
    EXPECT_EQ(Toolkit().farDistance, farBefore);
    EXPECT_EQ(DrawPass().instanceCount, 0);
}

TEST_F(DialogModelGL, ScaleSetsTheDistanceAndTheModelSitsAtTheItemsCentre)
{
    // Both items are centred at (400, 300), the middle of the 800 by 600 window. Only the Near
    // item sets Scale.
    ASSERT_TRUE(OpenBox(R"(<Model Name="Centre" X="300" Y="200" W="200" H="200" Model="1" Shader="2"/>
<Model Name="Near" X="300" Y="200" W="200" H="200" Model="1" Shader="2" Scale="2"/>)"));
    View("Centre")->GetModelHandle();
    ASSERT_TRUE(pumpUntil([] { return ModelLoadsInFlight() == 0; }));
    ModelInstance centre;
    ModelInstance near;
    ASSERT_TRUE(View("Centre")->PrepareInstance(centre));
    // The size factor has to be set before PrepareInstance, because it is read while the instance
    // is built.
    View("Near")->sizeFactors[2] = 3.0f;
    ASSERT_TRUE(View("Near")->PrepareInstance(near));
    // In eye space the view looks down -z: distance 100, then 50; the centre
    // of an item in the middle of the window is straight ahead.
    EXPECT_NEAR(centre.transforms[0][14], -100.0f, 1e-3f);
    EXPECT_NEAR(near.transforms[0][14], -50.0f, 1e-3f);
    EXPECT_NEAR(centre.transforms[0][12], 0.0f, 1e-3f);
    EXPECT_NEAR(centre.transforms[0][13], 0.0f, 1e-3f);
    // The model's up axis is the screen's up, scaled by its size factor.
    EXPECT_NEAR(centre.transforms[0][9], 1.0f, 1e-5f);
    // Element 9 takes the third size factor, so Near gets 3 where Centre gets 1.
    EXPECT_NEAR(near.transforms[0][9], 3.0f, 1e-5f);
}

TEST_F(DialogModelGL, TheModelIsDrawnOverEarlierItemsInsideItsViewport)
{
    // The blue picture fills the window, and the robot's viewport is exactly its 200 by 200 item.
    ASSERT_TRUE(OpenBox(R"(<Image Name="Back" X="0" Y="0" W="800" H="600" Shader="1"/>
<Model Name="Robot" X="300" Y="200" W="200" H="200" VpX="300" VpY="200" VpW="200" VpH="200" Model="1" Shader="2" Scale="2"/>)"));
    // Asking for both handles starts the texture and model loads together, so a single wait covers
    // both.
    View("Robot")->GetShaderHandle();
    View("Robot")->GetModelHandle();
    ASSERT_TRUE(pumpUntil([] { return ModelLoadsInFlight() == 0 && TextureLoadsInFlight() == 0; }));
    const std::vector<uint8_t> frame = DrawFrame();
    int inside = 0;
    // Sampling every second pixel of the viewport gives 100 by 100 samples. More than 50 of them
    // must differ from the blue backdrop.
    for (int y = 200; y < 400; y += 2) {
        for (int x = 300; x < 500; x += 2)
            inside += PixelNear(PixelAt(frame, x, y), 0, 0, 255) ? 0 : 1;
    }
    EXPECT_GT(inside, 50);
    int outside = 0;
    for (int y = 0; y < 600; y += 4) {
        for (int x = 0; x < 800; x += 4) {
            // A band about two pixels wide around the viewport is skipped to tolerate edge pixels.
            // Every other sample must still be blue.
            if (x >= 298 && x <= 501 && y >= 198 && y <= 401)
                continue;
            outside += PixelNear(PixelAt(frame, x, y), 0, 0, 255) ? 0 : 1;
        }
    }
    EXPECT_EQ(outside, 0);
}

TEST_F(DialogModelGL, TheSecondShaderIsDrawnOverTheModelWithTheDrawOption)
{
    ASSERT_TRUE(OpenBox(R"(<Image Name="Back" X="0" Y="0" W="800" H="600" Shader="1"/>
<Model Name="Robot" X="300" Y="200" W="200" H="200" VpX="300" VpY="200" VpW="200" VpH="200" Model="1" Shader="2" Scale="2"/>)"));
    DialogModel* view = View("Robot");
    view->GetShaderHandle();
    view->GetModelHandle();
    ASSERT_TRUE(pumpUntil([] { return ModelLoadsInFlight() == 0 && TextureLoadsInFlight() == 0; }));
    const auto greenInside = [this] {
        const std::vector<uint8_t> frame = DrawFrame();
        int green = 0;
        for (int y = 200; y < 400; y += 2) {
            for (int x = 300; x < 500; x += 2)
                green += PixelNear(PixelAt(frame, x, y), 0, 255, 0, 24) ? 1 : 0;
        }
        return green;
    };
    // The robot in its own paint: nothing green.
    EXPECT_EQ(greenInside(), 0);

    // Shader numbers count from 1 in the Shaders list, so 3 is the green texture, just as Shader 1
    // is the blue picture.
    view->secondShader = 3;
    view->drawOption = 2;
    view->GetSecondShaderHandle();
    // Only the new texture is loading now, so the wait covers textures alone.
    ASSERT_TRUE(pumpUntil([] { return TextureLoadsInFlight() == 0; }));
    ModelInstance record;
    ASSERT_TRUE(view->PrepareInstance(record));
    EXPECT_EQ(record.detailTexture, view->GetSecondShaderHandle());
    EXPECT_NE(record.detailTexture, 0);
    // The draw option is passed through as the detail UV set, and the second shader's handle
    // becomes the detail texture.
    EXPECT_EQ(record.detailUVSet, 2);
    // The second pass of a plain green lays its green over the whole robot.
    EXPECT_GT(greenInside(), 50);
}

TEST_F(DialogModelGL, TheWorldIsNotReadyWhileTheToolkitLoads)
{
    Client client;
    // Sets the global client for this test only and clears it on every exit, including an early
    // return from a failed ASSERT.
    struct Scope {
        explicit Scope(Client& c) { GlobalClient = &c; }
        ~Scope() { GlobalClient = nullptr; }
    } scope(client);
    client.worldManager.LoadWorld("test");
    // A world with nothing loading is ready at once.
    EXPECT_TRUE(IsWorldReady());
    // The interface's robot model: its file, then its textures.
    EXPECT_NE(ModelGet("models/robot"), 0);
    EXPECT_FALSE(IsWorldReady());
    EXPECT_TRUE(pumpUntil([] {
        if (ModelLoadsInFlight() == 0 && TextureLoadsInFlight() == 0)
            return true;
        // The check runs on every tick while anything is still loading, so readiness cannot turn
        // true early.
        EXPECT_FALSE(IsWorldReady());
        return false;
    }));
    EXPECT_TRUE(IsWorldReady());
}
