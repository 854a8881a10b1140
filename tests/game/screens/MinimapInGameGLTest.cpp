// The minimap and its compass in the game's window, driven the way a player
// drives them: the markers of what stands around the robot drawn where the
// map puts them, and a right-button drag over the world that turns the
// camera, the map's markers and the compass with it.

#include "game/screens/Minimap.h"
#include "game/ui/DialogImage.h"
#include "tests/game/screens/DialogsNode.h"
#include "tests/game/screens/InGameFixture.h"
#include "tests/game/screens/InGameWindow.h"

#include "engine/2d/Sprite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

using game::testing::InGameTest;
using game::testing::InWindow;

namespace {

constexpr uint32_t kMinimapInGameCity = 60;
constexpr int32_t kRightButton = 1;

class MinimapInGame : public InWindow<InGameTest> {
protected:
    void SetUp() override
    {
        InWindow<InGameTest>::SetUp();
        if (!Ready())
            return;
        Minimap::Instance().Reset();
        // The markers' pictures, as the start menu reads them.
        ASSERT_TRUE(client().renderSettings.Load());
        // A city ten cells east of the robot: a city marker on the map.
        Script(game::testing::Created(kMinimapInGameCity, game::testing::kTown, [&](netkit::BitStream& out) {
            game::testing::WriteActiveState(out, "Avalon", At(kRobotCellX + 10, kRobotCellY));
            BitStreamWriteString(out, "Welcome");
            out.WriteCompressed(uint32_t{0});
            out.WriteCompressed(uint32_t{0});
            out.WriteCompressed(uint32_t{0});
        }));
        ASSERT_TRUE(EnterGame());
        ASSERT_TRUE(Settle());
    }
    void TearDown() override
    {
        Minimap::Instance().Reset();
        InWindow<InGameTest>::TearDown();
    }

    // Frames of the game with the dialogs drawn, the last one read back.
    std::vector<uint8_t> DrawFrames(int count)
    {
        std::vector<uint8_t> frame;
        for (int i = 0; i < count; ++i) {
            Frame();
            frame = game::testing::DrawDialogs(*gl, dialogs(), _sceneRunning);
        }
        return frame;
    }

    // The city's marker, if the map shows one.
    const Minimap::Marker* CityMarker()
    {
        const Entity* city = Find(kMinimapInGameCity);
        for (const Minimap::Marker& marker : Minimap::Instance().GetMarkers()) {
            if (city && marker.handle == city->GetHandle())
                return &marker;
        }
        return nullptr;
    }

    // The window rectangle of a marker of the city's style.
    DialogRect RectOf(const Minimap::Marker& marker)
    {
        const MapMarkerStyle& style = client().renderSettings.mapMarkers[marker.entry];
        return dialogs().UiToScreen(marker.x, marker.y, static_cast<float>(style.width),
                                    static_cast<float>(style.height));
    }

    // The city's picture (near white; the deposit's marker is grey, the
    // map's panel dark) lights some pixel of the rectangle.
    bool Lit(const std::vector<uint8_t>& frame, const DialogRect& rect)
    {
        for (auto y = static_cast<int>(rect.y); y < static_cast<int>(rect.y + rect.h); ++y) {
            for (auto x = static_cast<int>(rect.x); x < static_cast<int>(rect.x + rect.w); ++x) {
                const std::vector<uint8_t> pixel = gl->pixelAt(frame, x, gl->height() - 1 - y);
                if (pixel.size() == 4 && pixel[0] > 200 && pixel[1] > 200 && pixel[2] > 200)
                    return true;
            }
        }
        return false;
    }

private:
    bool _sceneRunning = false;
};

} // namespace

TEST_F(MinimapInGame, MarkersAndTheCompassTurnWithTheCameraThatTheRightButtonDrags)
{
    std::vector<uint8_t> frame = DrawFrames(30);
    const Minimap::Marker* marker = CityMarker();
    ASSERT_NE(marker, nullptr);
    const DialogRect before = RectOf(*marker);
    // Inside the minimap, and drawn there.
    DialogItem* map = ItemOf("Game", {"MapView"});
    ASSERT_NE(map, nullptr);
    const DialogRect& area = map->GetScreenRect();
    EXPECT_TRUE(area.x <= before.x && before.x + before.w <= area.x + area.w && area.y <= before.y
                && before.y + before.h <= area.y + area.h);
    EXPECT_TRUE(Lit(frame, before)) << before.x << ", " << before.y;

    DialogItem* compassItem = ItemOf("Game", {"MapCompas"});
    ASSERT_NE(compassItem, nullptr);
    DialogImage* compass = compassItem->AsImage();
    ASSERT_NE(compass, nullptr);
    const float headingBefore = compass->angle;

    // The right button held over the middle of the world, dragged sideways.
    dialogs().OnMouseMove(400, 300);
    dialogs().OnMouseButton(kRightButton, true);
    for (int step = 1; step <= 10; ++step) {
        dialogs().OnMouseMove(400 + step * 36, 300);
        Frame();
    }
    dialogs().OnMouseButton(kRightButton, false);
    frame = DrawFrames(30);

    // The compass turned, and its picture with it.
    EXPECT_GT(std::fabs(compass->angle - headingBefore), 5.0f);
    engine::Sprite* needle = compass->GetImages().GetCurrentImage();
    ASSERT_NE(needle, nullptr);
    EXPECT_FLOAT_EQ(needle->getRotation(), compass->angle);
    // The city's marker went round the map's middle, and is drawn where it
    // went, no longer where it was.
    marker = CityMarker();
    ASSERT_NE(marker, nullptr);
    const DialogRect after = RectOf(*marker);
    // Clear of where it was.
    ASSERT_TRUE(std::fabs(after.x - before.x) >= before.w || std::fabs(after.y - before.y) >= before.h)
        << after.x << ", " << after.y;
    EXPECT_TRUE(Lit(frame, after)) << after.x << ", " << after.y;
    EXPECT_FALSE(Lit(frame, before)) << before.x << ", " << before.y;
}


