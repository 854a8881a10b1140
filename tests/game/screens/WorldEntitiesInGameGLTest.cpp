// The world's entities in the game's window, as the server's messages and
// the player's pointer drive them: a robot's clips drawn as they run, the
// sound of its death heard through the audio device (OpenAL Soft's wave
// writer), and the upgrade counters over a robot under the pointer.

#include "game/base/StringHash.h"
#include "game/client/EntityMessages.h"
#include "game/model/Active.h"
#include "game/model/Robot.h"
#include "game/model/RobotOverlay.h"
#include "game/screens/WorldView.h"
#include "game/client/Interface.h"
#include "game/render3d/FogShaders.h"
#include "game/render3d/ModelRegistry.h"
#include "game/render3d/Render3D.h"
#include "game/render3d/SoundPlayer.h"
#include "game/render3d/ToolkitTextures.h"
#include "tests/engine/audio/AudioTestSupport.h"
#include "tests/game/screens/DialogsNode.h"
#include "tests/game/screens/InGameFixture.h"
#include "tests/game/screens/InGameWindow.h"
#include "tests/game/screens/SampleRobotPaint.h"

#include "engine/audio/AudioEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <set>
#include <vector>

using engine::experimental::AudioEngine;
using game::testing::InGameTest;
using game::testing::InWindow;

namespace {

// Another player's robot: the sample scout, whose "Stay" clip runs frames 0
// to 10 (the model has poses for 0 to 3) and whose death plays sound entry 2
// ("explosion").
constexpr uint32_t kOther = 8;
// Half the side of the square around the robot's middle that its pictures
// are taken from.
constexpr int kAround = 48;

class WorldEntitiesInGame : public InWindow<InGameTest> {
protected:
    static constexpr uint16_t kOtherCellX = kRobotCellX + 3;
    static constexpr uint16_t kOtherCellY = kRobotCellY + 2;

    void SetUp() override
    {
        InWindow<InGameTest>::SetUp();
        if (!Ready())
            return;
        // The 3D toolkit's programs and scripts, and the overlay's fonts and
        // colours, as the start menu has them.
        ASSERT_TRUE(RendererInit());
        RegisterFogShaders();
        // The world view's pass starts afresh, not at the last test's camera.
        ResetWorldViewPass();
        ASSERT_TRUE(client().renderSettings.Load());
    }
    void TearDown() override
    {
        SoundPlayer::GetInstance()->SetRecorder(nullptr);
        SoundPlayer::DestroyInstance();
        AudioEngine::end();
        InWindow<InGameTest>::TearDown();
    }

    // One frame of the game, drawn and read back (rows from the bottom).
    std::vector<uint8_t> DrawnFrame()
    {
        Frame();
        return game::testing::DrawDialogs(*gl, dialogs(), _sceneRunning);
    }
    // Frames until every model and texture the first frames asked for is
    // in: the world then looks as it will.
    void DrawUntilLoaded()
    {
        DrawnFrame();
        ASSERT_TRUE(FramesUntil([&] {
            DrawnFrame();
            return ModelLoadsInFlight() == 0 && TextureLoadsInFlight() == 0;
        }));
        DrawnFrame();
    }

    // Where the entity's middle is in the window, y from the top.
    bool ScreenPointOf(uint32_t serverId, int& x, int& y)
    {
        auto* active = dynamic_cast<Active*>(Find(serverId));
        if (!active)
            return false;
        float sx = 0.0f;
        float sy = 0.0f;
        float depth = 0.0f;
        if (!client().interface.ProjectToScreen(active->GetAbsolutePosition(), sx, sy, depth))
            return false;
        x = static_cast<int>(std::lround(sx));
        y = static_cast<int>(std::lround(sy));
        return x >= 0 && y >= 0 && x < kWindowWidth && y < kWindowHeight;
    }
    // The pixels of the square around (x, y from the top).
    std::vector<uint8_t> Around(const std::vector<uint8_t>& frame, int x, int y)
    {
        std::vector<uint8_t> square;
        for (int row = y - kAround; row <= y + kAround; ++row) {
            for (int column = x - kAround; column <= x + kAround; ++column) {
                const std::vector<uint8_t> pixel = gl->pixelAt(frame, column, gl->height() - 1 - row);
                square.insert(square.end(), pixel.begin(), pixel.end());
            }
        }
        return square;
    }

    std::vector<SoundPlayer::PlayedSound> played;

private:
    bool _sceneRunning = false;
};

// The largest sample of the first channel.
float Peak(const engine::testing::MixedSound& sound)
{
    float peak = 0.0f;
    for (float sample : sound.samples)
        peak = std::max(peak, std::fabs(sample));
    return peak;
}

} // namespace

TEST_F(WorldEntitiesInGame, AStandingRobotIsDrawnInTheStepsOfItsClipRoundAndRoundAgain)
{
    ScriptPlayer();
    ScriptRobot(kOther, At(kOtherCellX, kOtherCellY), "Other");
    ASSERT_TRUE(EnterGame());
    ASSERT_TRUE(Settle());
    auto* other = dynamic_cast<Active*>(Find(kOther));
    ASSERT_NE(other, nullptr);
    DrawUntilLoaded();
    int x = 0;
    int y = 0;
    ASSERT_TRUE(ScreenPointOf(kOther, x, y));
    ASSERT_GT(game::testing::CountSampleRobotPaint(DrawnFrame(), kWindowWidth, kWindowHeight, x,
                                                    kWindowHeight - 1 - y, kAround),
              50);

    // Standing, a tick of the game draws the next step of the "Stay" clip:
    // over one run of it the robot shows each of the model's four poses.
    std::set<std::vector<uint8_t>> standing;
    for (int tick = 0; tick < 11; ++tick)
        standing.insert(Around(DrawnFrame(), x, y));
    EXPECT_GE(standing.size(), 4u);

    // Round and round: the clip runs its eleven frames and starts again
    // from its first, drawn the same each time round. Pictures go by the
    // game's clock, which a frame now and then moves by two ticks or none.
    constexpr int32_t kRound = 11 * 40;
    std::map<int32_t, std::vector<uint8_t>> byClock;
    const int32_t start = client().gameClock;
    while (client().gameClock - start < 3 * kRound) {
        std::vector<uint8_t> square = Around(DrawnFrame(), x, y);
        byClock.emplace(client().gameClock, std::move(square));
    }
    int compared = 0;
    for (const auto& [clock, square] : byClock) {
        const auto later = byClock.find(clock + kRound);
        if (later == byClock.end())
            continue;
        EXPECT_TRUE(square == later->second) << "game time " << clock - start;
        ++compared;
    }
    EXPECT_GE(compared, 15);
}

TEST_F(WorldEntitiesInGame, ARobotDyingInSightIsHeardThroughTheDeviceAsLoudAsItsDistanceFromTheCameraLeaves)
{
    ScriptPlayer();
    ScriptRobot(kOther, At(kOtherCellX, kOtherCellY), "Other");
    ASSERT_TRUE(EnterGame());
    ASSERT_TRUE(Settle());
    DrawUntilLoaded();
    // The sound comes on once the game is entered, so that the device hears
    // nothing of the panel's music.
    SoundPlayer* player = SoundPlayer::GetInstance();
    ASSERT_TRUE(player->Enable(false));
    player->SetRecorder(&played);

    EntityDeathMessage death;
    death.entityId = kOther;
    Send(death);
    ASSERT_TRUE(FramesUntil([&] {
        DrawnFrame();
        return !played.empty();
    }));
    ASSERT_EQ(played.size(), 1u);
    const SoundPlayer::PlayedSound heard = played[0];
    EXPECT_EQ(heard.name, "explosion");
    auto* other = dynamic_cast<Active*>(Find(kOther));
    ASSERT_NE(other, nullptr);
    const engine::Vec3 place = other->GetAbsolutePosition();
    EXPECT_EQ(heard.position.x, place.x);
    EXPECT_EQ(heard.position.y, place.y);
    EXPECT_EQ(heard.position.z, place.z);
    const float volume = HeardVolume(place);
    ASSERT_GT(volume, 0.1f);
    ASSERT_LT(volume, 0.9f);
    EXPECT_NEAR(heard.volume, volume, 1e-3f);
    ASSERT_GE(heard.audioId, 0);

    // What the device mixed while the game went on, against the same sound
    // alone at full volume.
    const auto mixedUntilOver = [&](int audioId) {
        EXPECT_TRUE(FramesUntil([&] {
            DrawnFrame();
            return AudioEngine::getAudioInfo(audioId) == nullptr;
        }));
        AudioEngine::end();
        return engine::testing::readMixedOutput(engine::testing::mixedOutputPath());
    };
    const engine::testing::MixedSound inGame = mixedUntilOver(heard.audioId);
    ASSERT_TRUE(player->Enable(false));
    const engine::testing::MixedSound alone = mixedUntilOver(player->Play(1.0f, "explosion", false));
    ASSERT_GT(Peak(alone), 0.05f);
    EXPECT_NEAR(Peak(inGame) / Peak(alone), volume, 0.02f);
    EXPECT_NEAR(engine::testing::soundingSeconds(inGame, 1e-3f * volume), engine::testing::soundingSeconds(alone),
                0.02);
    // The rest of the clip is silent.
    EXPECT_EQ(played.size(), 1u);
}

TEST_F(WorldEntitiesInGame, TheUpgradeCountersOfARobotUnderThePointerAreShownAboveIt)
{
    // The server names the robot's upgrades by the hashes of their names.
    ScriptPlayer();
    // West of the player's robot, where its line has room beside the name.
    ScriptRobot(kOther, At(kRobotCellX - 3, kRobotCellY), "Other", 0,
                {{StringHash("use_max_upgrade_health"), 2},
                 {StringHash("use_max_upgrade_speed"), 1},
                 {StringHash("use_max_upgrade_armour"), 3},
                 {StringHash("use_max_upgrade_shield"), 4},
                 {StringHash("use_max_upgrade_hero_defence"), 5}});
    ASSERT_TRUE(EnterGame());
    ASSERT_TRUE(Settle());
    ReadTexts("en");
    auto* other = dynamic_cast<Robot*>(Find(kOther));
    ASSERT_NE(other, nullptr);
    DrawUntilLoaded();
    int x = 0;
    int y = 0;
    ASSERT_TRUE(ScreenPointOf(kOther, x, y));
    const RobotOverlay* overlay = other->GetOverlay();

    // The upgrade colour (ARGB 255 190 120 255) in the window.
    const auto upgradeColoured = [&](const std::vector<uint8_t>& frame) {
        int count = 0;
        for (size_t at = 0; at + 3 < frame.size(); at += 4) {
            if (std::abs(frame[at] - 190) < 24 && std::abs(frame[at + 1] - 120) < 24 && std::abs(frame[at + 2] - 255) < 24)
                ++count;
        }
        return count;
    };
    std::vector<uint8_t> frame = DrawnFrame();
    EXPECT_EQ(upgradeColoured(frame), 0);

    dialogs().OnMouseMove(x, y);
    ASSERT_TRUE(FramesUntil([&] {
        frame = DrawnFrame();
        return overlay && !overlay->GetCountersText().empty();
    }));
    frame = DrawnFrame();
    EXPECT_EQ(overlay->GetCountersText(), " H2V1A3S4D5");
    EXPECT_GT(upgradeColoured(frame), 20);

    // The pointer away, the counters go.
    dialogs().OnMouseMove(x, kWindowHeight - 10);
    ASSERT_TRUE(FramesUntil([&] {
        frame = DrawnFrame();
        return upgradeColoured(frame) == 0;
    }));
}
