// The sounds of the world's entities in game: the server's messages start
// their animations, the client's ticks play the animations' sounds at the
// entities' places through the sound player (OpenAL Soft's wave writer),
// faded by their distance from the camera.

#include "game/client/EntityMessages.h"
#include "game/model/Object.h"
#include "game/client/Interface.h"
#include "game/render3d/SoundPlayer.h"
#include "tests/game/screens/InGameFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

using game::testing::InGameTest;

namespace {

// Another player's robot: the sample scout's "Death" clip plays sound entry 2
// ("explosion").
constexpr uint32_t kOther = 8;

class EntitySoundsInGame : public InGameTest {
protected:
    void SetUp() override
    {
        InGameTest::SetUp();
        // The test's settings keep the sound off; here it is on.
        SoundPlayer::GetInstance()->Enable(false);
        SoundPlayer::GetInstance()->SetRecorder(&played);
    }
    void TearDown() override
    {
        SoundPlayer::GetInstance()->SetRecorder(nullptr);
        SoundPlayer::DestroyInstance();
        InGameTest::TearDown();
    }

    std::vector<SoundPlayer::PlayedSound> played;
};

} // namespace

TEST_F(EntitySoundsInGame, ARobotDyingInSightIsHeardAtItsPlaceFadedByItsDistanceFromTheCamera)
{
    ScriptPlayer();
    ScriptRobot(kOther, At(kRobotCellX + 3, kRobotCellY + 2), "Other");
    ASSERT_TRUE(EnterGame());
    ASSERT_TRUE(SoundPlayer::GetInstance()->IsEnabled());
    auto* other = dynamic_cast<Object*>(Find(kOther));
    ASSERT_NE(other, nullptr);
    // Standing plays nothing: the scout has no "Work" nor "Idle" sound.
    Frames(10);
    EXPECT_TRUE(played.empty());

    EntityDeathMessage death;
    death.entityId = kOther;
    Send(death);
    ASSERT_TRUE(FramesUntil([&] { return !played.empty(); }));
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0].name, "explosion");
    const engine::Vec3 place = other->GetAbsolutePosition();
    EXPECT_EQ(played[0].position.x, place.x);
    EXPECT_EQ(played[0].position.y, place.y);
    EXPECT_EQ(played[0].position.z, place.z);
    const float expected = HeardVolume(place);
    EXPECT_GT(expected, 0.1f);
    EXPECT_NEAR(played[0].volume, expected, 1e-3f);

    // The rest of the clip is silent; the robot, the server's, stays.
    Frames(30);
    EXPECT_EQ(played.size(), 1u);
    EXPECT_NE(Find(kOther), nullptr);
}
