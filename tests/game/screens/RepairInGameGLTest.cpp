// The repair screen in game, drawn in the engine's window: the model view
// shows the player's robot inside "Model" and turns it with the ticks.

#include "game/base/StartupValues.h"
#include "game/client/EntityMessages.h"
#include "game/model/Object.h"
#include "game/model/Person.h"
#include "game/ui/DialogModel.h"
#include "game/ui/DialogRect.h"
#include "game/client/Interface.h"
#include "game/render3d/FogShaders.h"
#include "game/model/LayerGrid.h"
#include "game/render3d/Model.h"
#include "game/render3d/ModelRegistry.h"
#include "game/render3d/Render3D.h"
#include "game/render3d/ToolkitTextures.h"
#include "game/world/World.h"
#include "tests/game/screens/DialogsNode.h"
#include "tests/game/screens/InGameFixture.h"
#include "tests/game/screens/InGameWindow.h"
#include "tests/game/screens/SampleRobotPaint.h"
#include "tests/support/GLTestContext.h"
#include "tests/support/SampleClientSetup.h"

#include "engine/2d/Node.h"
#include "engine/2d/Scene.h"
#include "engine/base/Director.h"
#include "engine/renderer/Renderer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using game::testing::InGameTest;

namespace {

constexpr int kRepairInGameWidth = 800;
constexpr int kRepairInGameHeight = 600;
constexpr uint32_t kRepairCell = 0x04;

// A rectangle of window pixels, origin top left.
struct Area {
    int x0, y0, x1, y1;
    bool Holds(int x, int y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

class RepairInWindow : public game::testing::InWindow<InGameTest> {
protected:
    void SetUp() override
    {
        InWindow::SetUp();
        if (!Ready())
            return;
        // The 3D toolkit and its shaders, as the main screen and the client's
        // start menu make them.
        ASSERT_TRUE(RendererInit());
        RegisterFogShaders();
    }
    void TearDown() override
    {
        InWindow::TearDown();
    }

    // The robot's cell becomes a repair cell and the screen opens on it.
    bool OpenRepair()
    {
        World* world = client().worldManager.GetCurrentWorld();
        auto* robot = dynamic_cast<Object*>(Find(kRobot));
        if (!world || !robot)
            return false;
        uint32_t* cell = world->GetLayerGrid().GetCellAtWorld(static_cast<int32_t>(robot->GetPosition().x),
                                                               static_cast<int32_t>(robot->GetPosition().y));
        if (!cell)
            return false;
        *cell |= kRepairCell;
        return dialogs().OpenDialog("Repair") && dialogs().IsOpen("Repair");
    }

    // One frame drawn with the dialogs on black; the back buffer before the
    // swap (rows from the bottom).
    std::vector<uint8_t> Draw()
    {
        return game::testing::DrawDialogs(*gl, dialogs(), _sceneRunning);
    }
    // RGB at a window point, origin top left.
    const uint8_t* Pixel(const std::vector<uint8_t>& frame, int x, int y) const
    {
        return &frame[(static_cast<size_t>(kRepairInGameHeight - 1 - y) * kRepairInGameWidth + static_cast<size_t>(x)) * 4];
    }
    static bool Same(const uint8_t* a, const uint8_t* b) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; }
    // Pixels of the area that differ between two frames, with the part of
    // the area inside `inner` left out when one is given.
    int Differing(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, const Area& area,
                  const Area* inner = nullptr) const
    {
        int count = 0;
        for (int y = area.y0; y < area.y1; ++y) {
            for (int x = area.x0; x < area.x1; ++x) {
                if (inner && inner->Holds(x, y))
                    continue;
                count += Same(Pixel(a, x, y), Pixel(b, x, y)) ? 0 : 1;
            }
        }
        return count;
    }
    // Pixels of the robot's paint in the area.
    int Paint(const std::vector<uint8_t>& frame, const Area& area) const
    {
        int count = 0;
        for (int y = area.y0; y < area.y1; ++y) {
            for (int x = area.x0; x < area.x1; ++x)
                count += game::testing::IsSampleRobotPaint(Pixel(frame, x, y)) ? 1 : 0;
        }
        return count;
    }

    // Once the view's model and pictures are in (they load on workers and
    // the frames take them in), the frame without the view, the background
    // it draws over, and the frame with it; false when they do not load.
    bool DrawWithoutAndWith(DialogModel& view, std::vector<uint8_t>& background, std::vector<uint8_t>& shown)
    {
        const bool loaded = FramesUntil([&] {
            Draw();
            const int32_t model = view.GetModelHandle();
            return model != 0 && ModelState(model) == Model::kReady && ModelLoadsInFlight() == 0
                   && TextureLoadsInFlight() == 0;
        });
        view.flags &= ~DialogItem::kFlagVisible;
        background = Draw();
        view.flags |= DialogItem::kFlagVisible;
        shown = Draw();
        return loaded;
    }

    // Paint on the area's outer two pixels: the robot cut by its edge.
    int PaintOnEdges(const std::vector<uint8_t>& frame, const Area& a) const
    {
        return Paint(frame, {a.x0, a.y0, a.x1, a.y0 + 2}) + Paint(frame, {a.x0, a.y1 - 2, a.x1, a.y1})
               + Paint(frame, {a.x0, a.y0, a.x0 + 2, a.y1}) + Paint(frame, {a.x1 - 2, a.y0, a.x1, a.y1});
    }

private:
    bool _sceneRunning = false;
};

} // namespace

TEST_F(RepairInWindow, TheModelViewDrawsTheRobotInsideModelAndTurnsIt)
{
    ScriptPlayer();
    ASSERT_TRUE(EnterGame());
    ASSERT_TRUE(OpenRepair());
    auto* view = dynamic_cast<DialogModel*>(ItemOf("Repair", {"Model"}));
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->model, 0);

    std::vector<uint8_t> background;
    std::vector<uint8_t> shown;
    ASSERT_TRUE(DrawWithoutAndWith(*view, background, shown));
    game::testing::SaveFramePng(shown, kRepairInGameWidth, kRepairInGameHeight, std::string(KORVANT_TEST_OUTPUT) + "repair-model.png");

    // The view draws inside its viewport, the robot standing on the centre
    // of its rectangle.
    ASSERT_NE(view->viewport, nullptr);
    const DialogRect& clip = view->viewport->screen;
    const Area inside{static_cast<int>(clip.x), static_cast<int>(clip.y), static_cast<int>(clip.x + clip.w),
                      static_cast<int>(clip.y + clip.h)};
    ASSERT_GT(inside.x1 - inside.x0, 100);
    ASSERT_GT(inside.y1 - inside.y0, 100);
    // The robot, in its paint, inside the view and nowhere else on the panel.
    EXPECT_GT(Differing(background, shown, inside), 400);
    EXPECT_GT(Paint(shown, inside), 200);
    EXPECT_EQ(Paint(background, inside), 0);
    // The whole robot: the viewport cuts none of it.
    EXPECT_EQ(PaintOnEdges(shown, inside), 0);
    DialogItem* panel = Root("Repair");
    ASSERT_NE(panel, nullptr);
    const DialogRect& around = panel->GetScreenRect();
    const Area screen{static_cast<int>(around.x), static_cast<int>(around.y), static_cast<int>(around.x + around.w),
                      static_cast<int>(around.y + around.h)};
    EXPECT_EQ(Differing(background, shown, screen, &inside), 0);

    // A second of ticks turns it by 0.23 radian about its up axis: the
    // robot stays in the view, seen from another side.
    const float before[2] = {view->axes[0][0], view->axes[0][1]};
    Frames(25);
    EXPECT_NE(view->axes[0][0], before[0]);
    EXPECT_NE(view->axes[0][1], before[1]);
    const std::vector<uint8_t> turned = Draw();
    EXPECT_GT(Paint(turned, inside), 200);
    EXPECT_EQ(PaintOnEdges(turned, inside), 0);
    EXPECT_GT(Differing(shown, turned, inside), 200);
}

TEST_F(RepairInWindow, TheRobotShowsInItsOwnPaintWhenTheScreenOpensBeforeTheWorldDrewIt)
{
    ScriptPlayer();
    ASSERT_TRUE(EnterGame());
    auto* robot = dynamic_cast<Person*>(Find(kRobot));
    ASSERT_NE(robot, nullptr);
    // Green stars all over the skin (the sample star at its double size),
    // as the server's colour list brings them.
    constexpr uint32_t kStar = 1600;
    std::vector<ModelPart> parts;
    for (int16_t y = 0; y < 256; y += 32) {
        for (int16_t x = 0; x < 256; x += 32)
            parts.push_back(ModelPart{kStar, 0, 255, 0, x, y, 0, 2});
    }
    robot->SetModelParts(parts);
    robot->BuildModel(false);
    // Nothing has drawn the world yet: the robot has no model of its own.
    ASSERT_EQ(robot->GetOwnModel(), nullptr);

    ASSERT_TRUE(OpenRepair());
    auto* view = dynamic_cast<DialogModel*>(ItemOf("Repair", {"Model"}));
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->ownModel, nullptr);
    EXPECT_EQ(view->ownModel, robot->GetOwnModel());
    EXPECT_NE(robot->GetModelTexture(), 0);
    EXPECT_EQ(view->ownModel->material, robot->GetModelTexture());

    std::vector<uint8_t> background;
    std::vector<uint8_t> shown;
    ASSERT_TRUE(DrawWithoutAndWith(*view, background, shown));
    game::testing::SaveFramePng(shown, kRepairInGameWidth, kRepairInGameHeight, std::string(KORVANT_TEST_OUTPUT) + "repair-painted.png");
    const DialogRect& clip = view->viewport->screen;
    const auto green = [&](const std::vector<uint8_t>& frame) {
        int count = 0;
        for (int y = static_cast<int>(clip.y); y < static_cast<int>(clip.y + clip.h); ++y) {
            for (int x = static_cast<int>(clip.x); x < static_cast<int>(clip.x + clip.w); ++x) {
                const uint8_t* p = Pixel(frame, x, y);
                count += p[1] > p[0] + 60 && p[1] > p[2] + 60 ? 1 : 0;
            }
        }
        return count;
    };
    // The stars over the robot's own paint, which shows between them.
    EXPECT_GT(green(shown) - green(background), 100);
    EXPECT_GT(Paint(shown, {static_cast<int>(clip.x), static_cast<int>(clip.y), static_cast<int>(clip.x + clip.w),
                            static_cast<int>(clip.y + clip.h)}),
              50);
}

TEST_F(RepairInWindow, ARobotDeletedOutOfViewLeavesNothingForTheModelViewToDraw)
{
    ScriptPlayer();
    ASSERT_TRUE(EnterGame());
    // The world has drawn the robot: its model instance is the view's.
    auto* robot = dynamic_cast<Person*>(Find(kRobot));
    ASSERT_NE(robot, nullptr);
    ASSERT_TRUE(FramesUntil([&] {
        Draw();
        return robot->GetOwnModel() != nullptr;
    }));
    ASSERT_TRUE(OpenRepair());
    auto* view = dynamic_cast<DialogModel*>(ItemOf("Repair", {"Model"}));
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->ownModel, robot->GetOwnModel());

    // Out of view the screen outlives the robot; the frame drawn before its
    // next tick must not reach into the deleted robot.
    client().interface.viewMode = Interface::kViewNone;
    EntityDeletedMessage deleted;
    deleted.entityId = kRobot;
    Send(deleted);
    ASSERT_TRUE(pumpUntil([&] { return Find(kRobot) == nullptr; }));
    ASSERT_TRUE(dialogs().IsOpen("Repair"));
    EXPECT_EQ(view->ownModel, nullptr);
    EXPECT_EQ(view->model, 0);
    Draw();
}
