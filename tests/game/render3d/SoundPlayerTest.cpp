/*
 * Drives the SoundPlayer singleton on the audio test output. Hooks answer its integer settings
 * from a map and its camera eye from a field the test controls. The checks cover: nothing playing
 * before Enable or after a refused Enable; sounds played by name with their volume; distance fade
 * for positional sounds; a recorder of what is played; a single looping music track that follows
 * MusicVolume; and pause and resume. The destructor destroys the instance so each test gets a
 * fresh player.
 */
#include "game/render3d/SoundPlayer.h"

#include "game/render3d/ToolkitClientHooks.h"

#include "engine/audio/AudioEngine.h"
#include "engine/platform/FileUtils.h"
#include "tests/engine/audio/AudioTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

using engine::experimental::AudioEngine;
using AudioState = AudioEngine::AudioState;

namespace {

// The player on OpenAL Soft's wave output (set up by the audio test
// support), with the sample sounds and settings the test chooses.
class SoundPlayerTest : public ::testing::Test {
protected:
    SoundPlayerTest()
    {
        engine::FileUtils::getInstance()->setSearchPaths({"resources/"});
        ToolkitClientHooks hooks;
        // operator[] inserts 0 for a key the map does not hold.
        hooks.integerSetting = [this](const std::string& key) { return settings[key]; };
        hooks.cameraEye = [this] { return eye; };
        SetToolkitClientHooks(std::move(hooks));
    }
    ~SoundPlayerTest() override
    {
        // Destroying the singleton here gives the next fixture's GetInstance a new player.
        SoundPlayer::DestroyInstance();
        SetToolkitClientHooks({});
    }

    // Dereferences the info, so it is only called with an id that is still playing.
    static float VolumeOf(int id) { return AudioEngine::getAudioInfo(id)->volume; }
    static bool PlayingSoon(int id)
    {
        // Runs frames until the engine reports PLAYING for the id, or until the patience runs out.
        return engine::testing::runFramesUntil(
            [id] {
                const AudioEngine::AudioInfo* info = AudioEngine::getAudioInfo(id);
                return info && info->state == AudioState::PLAYING;
            },
            engine::testing::kPatience);
    }

    // Stored as percentages: 100 gives a factor of 1.0 and 50 gives 0.5.
    std::map<std::string, int32_t> settings = {{"SoundVolume", 100}, {"MusicVolume", 50}};
    engine::Vec3 eye{100.0f, -200.0f, 300.0f};
    SoundPlayer& player = *SoundPlayer::GetInstance();
};

TEST_F(SoundPlayerTest, NothingPlaysUntilEnabledNorWhenSoundIsDisabled)
{
    EXPECT_FALSE(player.IsEnabled());
    EXPECT_FALSE(player.IsPaused());
    EXPECT_EQ(player.GetMusicId(), -1);
    // The same checks run before Enable has been called, and again after Enable(true) has returned
    // false.
    for (bool soundDisabled : {false, true}) {
        if (soundDisabled) {
            EXPECT_FALSE(player.Enable(true));
        }
        EXPECT_EQ(player.Play(1.0f, "shot", false), -1);
        EXPECT_EQ(player.PlayAt("shot", eye), -1);
        EXPECT_EQ(player.PlayMusic("explosion"), -1);
        EXPECT_EQ(player.GetMusicId(), -1);
        // Pausing a player that is off does nothing.
        player.Pause();
        EXPECT_FALSE(player.IsPaused());
    }
    // The disabled setting keeps the audio engine from starting at all.
    EXPECT_EQ(AudioEngine::getImpl(), nullptr);
}

TEST_F(SoundPlayerTest, PlaysFilesOfSoundsOggByNameAndRefusesMissingOnes)
{
    ASSERT_TRUE(player.Enable(false));
    const int id = player.Play(0.25f, "shot", false);
    ASSERT_NE(id, -1);
    // At SoundVolume 100, the volume given to Play reaches the engine unchanged.
    EXPECT_FLOAT_EQ(VolumeOf(id), 0.25f);
    EXPECT_FALSE(AudioEngine::getAudioInfo(id)->loop);
    EXPECT_EQ(player.Play(1.0f, "no_such_sound", false), -1);
    EXPECT_EQ(player.Play(1.0f, "", false), -1);
    EXPECT_EQ(player.PlayMusic("no_such_track"), -1);
}

TEST_F(SoundPlayerTest, PositionalSoundsFadeWithTheirDistanceFromTheCamera)
{
    ASSERT_TRUE(player.Enable(false));
    struct Case {
        float distance;
        int32_t soundVolume;
        float volume; // 0: not played
    };
    // The cases fit a volume of (1 − distance / 6000) × SoundVolume / 100, with nothing played
    // below 0.1. At 5500 that gives about 0.083, and SoundVolume 9 at distance 0 gives 0.09, so
    // neither plays.
    const Case cases[] = {
        {0.0f, 100, 1.0f},    {3000.0f, 100, 0.5f}, {3000.0f, 50, 0.25f}, {5400.0f, 100, 0.1f},
        {5500.0f, 100, 0.0f}, {6000.0f, 100, 0.0f}, {9000.0f, 100, 0.0f}, {0.0f, 9, 0.0f},
    };
    for (const Case& c : cases) {
        settings["SoundVolume"] = c.soundVolume;
        // Along a diagonal, so that every axis counts.
        const float step = c.distance / std::sqrt(3.0f);
        // Each axis is offset by distance / √3, so the point lies exactly that distance from the
        // eye.
        const int id = player.PlayAt("step", eye + engine::Vec3(step, -step, step));
        if (c.volume == 0.0f) {
            EXPECT_EQ(id, -1) << c.distance << " " << c.soundVolume;
            continue;
        }
        ASSERT_NE(id, -1) << c.distance << " " << c.soundVolume;
        EXPECT_NEAR(VolumeOf(id), c.volume, 1e-4f) << c.distance << " " << c.soundVolume;
        // Stopped so each case's sound is gone before the next one plays.
        AudioEngine::stop(id);
    }
}

TEST_F(SoundPlayerTest, ARecorderSeesWhatPlaysWithItsVolumeAndTheSoundsPlayAllTheSame)
{
    ASSERT_TRUE(player.Enable(false));
    std::vector<SoundPlayer::PlayedSound> played;
    // The player keeps the vector's address, so the recorder is cleared before the vector goes out
    // of scope.
    player.SetRecorder(&played);
    const engine::Vec3 near = eye + engine::Vec3(3000.0f, 0.0f, 0.0f);
    const int id = player.PlayAt("step", near);
    ASSERT_NE(id, -1);
    EXPECT_NEAR(VolumeOf(id), 0.5f, 1e-4f);
    // Too far to hear: neither played nor recorded.
    EXPECT_EQ(player.PlayAt("shot", eye + engine::Vec3(0.0f, 5500.0f, 0.0f)), -1);
    // A missing file is recorded (it was loud enough) and plays nothing.
    EXPECT_EQ(player.PlayAt("no_such_sound", eye), -1);
    ASSERT_EQ(played.size(), 2u);
    EXPECT_EQ(played[0].name, "step");
    EXPECT_EQ(played[0].position.x, near.x);
    EXPECT_EQ(played[0].position.y, near.y);
    // 3000 units along x gives 0.5, as in the fade cases.
    EXPECT_NEAR(played[0].volume, 0.5f, 1e-4f);
    EXPECT_EQ(played[1].name, "no_such_sound");
    EXPECT_NEAR(played[1].volume, 1.0f, 1e-4f);
    player.SetRecorder(nullptr);
    AudioEngine::stop(id);
}

TEST_F(SoundPlayerTest, OneMusicTrackLoopsAtTheMusicVolumeAndFollowsItsChanges)
{
    ASSERT_TRUE(player.Enable(false));
    const int first = player.PlayMusic("explosion");
    ASSERT_NE(first, -1);
    EXPECT_EQ(player.GetMusicId(), first);
    EXPECT_TRUE(AudioEngine::getAudioInfo(first)->loop);
    // MusicVolume 50 gives 0.5.
    EXPECT_FLOAT_EQ(VolumeOf(first), 0.5f);

    // The next track stops the first.
    const int second = player.PlayMusic("pickup");
    ASSERT_NE(second, -1);
    // The first track has been stopped, so the engine no longer knows its id.
    EXPECT_EQ(AudioEngine::getAudioInfo(first), nullptr);
    EXPECT_EQ(player.GetMusicId(), second);

    const struct {
        int32_t stored;
        float volume;
    } volumes[] = {{80, 0.8f}, {150, 1.0f}, {-20, 0.0f}, {35, 0.35f}};
    for (const auto& v : volumes) {
        settings["MusicVolume"] = v.stored;
        player.UpdateMusicVolume();
        EXPECT_FLOAT_EQ(VolumeOf(second), v.volume) << v.stored;
    }

    player.StopMusic();
    EXPECT_EQ(AudioEngine::getAudioInfo(second), nullptr);
    EXPECT_EQ(player.GetMusicId(), -1);
    // Nothing to change without music.
    player.UpdateMusicVolume();
}

TEST_F(SoundPlayerTest, PausedTheMusicHoldsAndNothingNewStartsUntilResumed)
{
    ASSERT_TRUE(player.Enable(false));
    const int music = player.PlayMusic("explosion");
    ASSERT_NE(music, -1);
    // Waits until the track is actually playing so the pause has something to pause.
    ASSERT_TRUE(PlayingSoon(music));

    player.Pause();
    EXPECT_TRUE(player.IsPaused());
    EXPECT_EQ(AudioEngine::getAudioInfo(music)->state, AudioState::PAUSED);
    EXPECT_EQ(player.Play(1.0f, "shot", false), -1);
    // While paused, both ways of starting a sound are refused.
    EXPECT_EQ(player.PlayAt("shot", eye), -1);
    // A second pause changes nothing.
    player.Pause();

    player.Resume();
    EXPECT_FALSE(player.IsPaused());
    EXPECT_EQ(AudioEngine::getAudioInfo(music)->state, AudioState::PLAYING);
    EXPECT_NE(player.Play(1.0f, "shot", false), -1);

    // A track asked for while paused stops the old one and starts none.
    player.Pause();
    EXPECT_EQ(player.PlayMusic("pickup"), -1);
    EXPECT_EQ(AudioEngine::getAudioInfo(music), nullptr);
    EXPECT_EQ(player.GetMusicId(), -1);
    player.Resume();
    EXPECT_FALSE(player.IsPaused());
    // After Resume, the same track name starts normally.
    EXPECT_NE(player.PlayMusic("pickup"), -1);
}

} // namespace
