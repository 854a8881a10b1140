/*
 * Runs the loading splash through a real director and window. The scene holds one node whose draw
 * calls the splash's Draw, so each fixture.drawFrame() draws the splash and reads the frame back.
 * The first test checks that the background covers everything outside the progress square and that
 * the square shows only while the splash holds the frame interval. The second steps the fake clock
 * to turn the progress animation, then checks that Unload empties the animations and removes the
 * sheet's frames from the sprite-frame cache. TearDown destroys the splash, so no splash state
 * carries from one test into the next.
 */
#include "game/screens/LoadingSplash.h"

#include "game/client/Client.h"
#include "tests/game/screens/SplashColours.h"

#include "engine/2d/Node.h"
#include "engine/2d/Scene.h"
#include "engine/base/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/renderer/SpriteFrameCache.h"
#include "tests/support/DirectorGLFixture.h"
#include "tests/support/FakeClock.h"
#include "tests/support/GLTestContext.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using engine::testing::DirectorGLFixture;
using game::testing::kSplashBackground;
using game::testing::kSplashPanel;

namespace {

// A 4:3 window: a unit is 0.5 pixels, so the progress square has a side of
// 30 pixels and lies 10 pixels from the right and bottom edges.
constexpr int kWidth = 400;
constexpr int kHeight = 300;

// Draws the splash where the main screen would.
class SplashNode : public engine::Node {
public:
    // Uses the engine's create pattern: init, then autorelease, so the scene that adds the node
    // owns it from then on.
    static SplashNode* create()
    {
        auto* node = new SplashNode;
        node->init();
        node->autorelease();
        return node;
    }
    // Ignores the renderer and the transform and lets the splash draw itself in window
    // coordinates, as it would over the main screen.
    void draw(engine::Renderer*, const engine::Mat4&, uint32_t) override { GetLoadingSplash()->Draw(); }
};

class LoadingSplashGL : public ::testing::Test {
protected:
    void SetUp() override
    {
        KORVANT_REQUIRE_GL_CONTEXT(fixture);
        // Points file lookups at the resources folder so the splash can find its sprite sheet,
        // begin.plist.
        engine::FileUtils::getInstance()->setSearchPaths({KORVANT_RESOURCES});
        engine::Scene* scene = engine::Scene::create();
        scene->addChild(SplashNode::create());
        fixture.director()->runWithScene(scene);
    }

    void TearDown() override { DestroyLoadingSplash(); }

    engine::testing::FakeClock clock;
    // Members are built in declaration order, so the fake clock exists before the window fixture
    // and outlives it.
    DirectorGLFixture fixture{kWidth, kHeight};
};

} // namespace

TEST_F(LoadingSplashGL, TheBackgroundFillsTheWindowAndTheProgressShowsOnlyWhileHolding)
{
    // No client exists yet: the splash is drawn as it is before startup.
    ASSERT_EQ(GlobalClient, nullptr);
    // The capture starts before the first frame, so a message logged while the sheet is registered
    // during that frame is caught.
    engine::testing::LogCapture log;
    std::vector<uint8_t> frame = fixture.drawFrame();
    // The progress animation has 24 frames, and the splash keeps one animation (the background)
    // apart from it.
    ASSERT_EQ(GetLoadingSplash()->Progress().frames.size(), 24u);
    ASSERT_EQ(GetLoadingSplash()->Animations().size(), 1u);
    bool logged = false;
    for (const std::string& line : log.lines())
        logged = logged || line.find("Register begin sprite sheet 'begin.plist' was time=") != std::string::npos;
    EXPECT_TRUE(logged);

    // Window pixels from the bottom left: the progress square spans 360 to
    // 390 across and 10 to 40 up.
    for (int y = 0; y < kHeight; y += 7) {
        for (int x = 0; x < kWidth; x += 7) {
            // Every seventh pixel is checked; a 5-pixel margin around the square (355–395 across,
            // 5–45 up) is skipped so its edges do not count.
            if (x >= 355 && x < 395 && y >= 5 && y < 45)
                continue;
            ASSERT_TRUE(kSplashBackground.at(fixture.pixelAt(frame, x, y))) << x << "," << y;
        }
    }
    // The centre (375,25) and a point near the bottom-left corner (362,12) are panel; 357 across
    // and 7 up lie just outside the square and show background.
    EXPECT_TRUE(kSplashPanel.at(fixture.pixelAt(frame, 375, 25)));
    EXPECT_TRUE(kSplashPanel.at(fixture.pixelAt(frame, 362, 12)));
    EXPECT_TRUE(kSplashBackground.at(fixture.pixelAt(frame, 357, 25)));
    EXPECT_TRUE(kSplashBackground.at(fixture.pixelAt(frame, 375, 7)));

    // Without the held frame interval the progress square is not drawn, and its pixels show
    // background.
    GetLoadingSplash()->ReleaseFrameInterval();
    frame = fixture.drawFrame();
    EXPECT_TRUE(kSplashBackground.at(fixture.pixelAt(frame, 375, 25)));
    EXPECT_TRUE(kSplashBackground.at(fixture.pixelAt(frame, 362, 12)));

    // Holding the interval again brings the square back on the next frame.
    GetLoadingSplash()->HoldFrameInterval();
    frame = fixture.drawFrame();
    EXPECT_TRUE(kSplashPanel.at(fixture.pixelAt(frame, 375, 25)));
}

TEST_F(LoadingSplashGL, TheProgressTurnsWithTheClockAndUnloadingDropsTheSheet)
{
    fixture.drawFrame();
    const int first = GetLoadingSplash()->Progress().timer.index;
    // After 0.05 s the index must not move; after 0.11 s in all it moves by one, wrapping from 23
    // to 0 through the modulo.
    clock.advanceSeconds(0.05);
    fixture.drawFrame();
    EXPECT_EQ(GetLoadingSplash()->Progress().timer.index, first);
    clock.advanceSeconds(0.06);
    fixture.drawFrame();
    EXPECT_EQ(GetLoadingSplash()->Progress().timer.index, (first + 1) % 24);
    // The background has one frame: it stays.
    EXPECT_EQ(GetLoadingSplash()->Animations().begin()->second->timer.index, 0);

    // Unloading clears both animations, gives up the held interval and removes the sheet's frames
    // from the shared cache.
    GetLoadingSplash()->Unload();
    EXPECT_TRUE(GetLoadingSplash()->Progress().frames.empty());
    EXPECT_TRUE(GetLoadingSplash()->Animations().empty());
    EXPECT_FALSE(GetLoadingSplash()->HoldsFrameInterval());
    EXPECT_EQ(engine::SpriteFrameCache::getInstance()->getSpriteFrameByName("begin/progress_0"), nullptr);
    // A frame is still drawn after unloading, with nothing loaded.
    fixture.drawFrame();
}
