#include "game/base/FormatChecked.h"
#include "game/client/Client.h"
#include "game/client/ConsoleCommands.h"
#include "game/ui/CommandBuffer.h"
#include "game/client/ClientSettings.h"
#include "game/ui/DialogButton.h"
#include "game/ui/DialogProgressControl.h"
#include "game/ui/DialogText.h"
#include "game/render3d/SoundPlayer.h"
#include "tests/game/screens/InGameFixture.h"

#include "engine/audio/AudioEngine.h"

#include "netkit/PeerInterface.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using engine::experimental::AudioEngine;
using game::testing::InGameTest;

namespace {

// The options panel opened in game, through the HUD's button, against the
// game test server on loopback.
class OptionsInGame : public InGameTest {
protected:
    void TearDown() override
    {
        SoundPlayer::GetInstance()->StopMusic();
        SoundPlayer::DestroyInstance();
        InGameTest::TearDown();
    }

    ClientSettings& settings() { return client().settings; }

    static void Press(DialogItem* item)
    {
        ASSERT_NE(item, nullptr);
        PointerEvent pointer;
        item->Call(kEventLeftUp, reinterpret_cast<intptr_t>(&pointer));
    }

    // The HUD's options button; its command runs with the frame's console
    // commands, as the main screen runs them.
    bool Open()
    {
        Press(ItemOf("Game", {"Options"}));
        ExecuteCommandBuffer();
        Frame();
        return dialogs().IsOpen("Options");
    }
    // Closed and opened again: the panel reads the settings afresh.
    bool Reopen()
    {
        dialogs().CloseDialog("Options");
        Frame();
        return !dialogs().IsOpen("Options") && Open();
    }

    DialogItem* Panel(const char* name) { return ItemOf("Options", {"Panel", name}); }
    void Click(const char* name) { Press(Panel(name)); }
    std::string TextOf(const char* name)
    {
        DialogItem* item = Panel(name);
        return item && item->AsText() ? item->AsText()->GetSourceText() : std::string("<no text>");
    }
    bool RestartShown() { return Panel("NeedRestart") && Panel("NeedRestart")->IsVisible(); }
    int32_t StateOf(const char* name)
    {
        DialogItem* item = Panel(name);
        return item && item->AsButton() ? item->AsButton()->GetState() : -1;
    }
    DialogProgressControl* Control(const char* name)
    {
        DialogItem* item = Panel(name);
        return item && item->GetType() == DialogItem::kKindProgressControl ? static_cast<DialogProgressControl*>(item)
                                                                           : nullptr;
    }
    // A press and release on the control at the fraction of its width.
    void SetControl(const char* name, float fraction)
    {
        DialogProgressControl* control = Control(name);
        ASSERT_NE(control, nullptr) << name;
        dialogs().pointerUiPosition = engine::Vec2(static_cast<float>(control->x) + fraction * static_cast<float>(control->w),
                                                   static_cast<float>(control->y) + 1.0f);
        PointerEvent pointer;
        control->Call(kEventLeftDown, reinterpret_cast<intptr_t>(&pointer));
        control->Call(kEventLeftUp, reinterpret_cast<intptr_t>(&pointer));
    }

    // The ping line as the panel writes it.
    std::string PingLine(int32_t last, int32_t average, float frameRate)
    {
        return FormatChecked(dialogs().GetLocalization().Get("options_ping"), last, average,
                             static_cast<double>(frameRate));
    }
};

TEST_F(OptionsInGame, ResolutionStepsThroughItsRowsFromTheFirstForAnUnknownMode)
{
    ASSERT_TRUE(EnterGame());
    settings().resolutionMode = 5;
    ASSERT_TRUE(Open());
    EXPECT_EQ(TextOf("Resolution"), "800x600");
    // Shown, not stored, until a button is pressed.
    EXPECT_EQ(settings().resolutionMode, 5);
    EXPECT_FALSE(RestartShown());

    // Already at the first row: the code is stored, nothing changes.
    Click("ResolutionDec");
    EXPECT_EQ(settings().resolutionMode, 4);
    EXPECT_EQ(TextOf("Resolution"), "800x600");
    EXPECT_FALSE(RestartShown());

    Click("ResolutionInc");
    EXPECT_EQ(settings().resolutionMode, 6);
    EXPECT_EQ(TextOf("Resolution"), "1024x768");
    EXPECT_TRUE(RestartShown());

    const std::vector<std::pair<int32_t, std::string>> rows = {
        {7, "1152x864"}, {8, "1280x1024"}, {9, "1280x720"}, {10, "1600x1200"}, {11, "1920x1080"}, {11, "1920x1080"}};
    for (const auto& [code, text] : rows) {
        Click("ResolutionInc");
        EXPECT_EQ(settings().resolutionMode, code);
        EXPECT_EQ(TextOf("Resolution"), text);
    }

    // A known mode opens on its own row.
    settings().resolutionMode = 9;
    ASSERT_TRUE(Reopen());
    EXPECT_EQ(TextOf("Resolution"), "1280x720");
    EXPECT_FALSE(RestartShown());
}

TEST_F(OptionsInGame, AntialiasingAndAnisotropyDoubleUpToSixteenAndHalveDownToNothing)
{
    ASSERT_TRUE(EnterGame());
    ASSERT_TRUE(Open());
    struct Case {
        bool anisotropy;
        int32_t stored;
        bool up;
        std::vector<int32_t> steps;
        bool restart;
    };
    const Case cases[] = {
        {true, 12, true, {16, 16}, true},
        {true, 12, false, {6, 3, 1, 0, 0}, true},
        {false, 1, false, {0}, true},
        {false, 0, false, {0, 0}, false},
        {false, 16, true, {16}, false},
        {false, 0, true, {1, 2, 4, 8, 16}, true},
        {true, 32, false, {16, 8}, true},
        // A negative level from a damaged store starts again at 1.
        {true, -3, true, {1, 2}, true},
        {true, -3, false, {-3}, false},
    };
    for (const Case& c : cases) {
        const char* shown = c.anisotropy ? "Anisotropying" : "Antialiasing";
        const char* button = c.anisotropy ? (c.up ? "AnisotropyingRangeInc" : "AnisotropyingRangeDec")
                                          : (c.up ? "AntialiasingRangeInc" : "AntialiasingRangeDec");
        int32_t& stored = c.anisotropy ? settings().anisotropyLevel : settings().antialiasingLevel;
        stored = c.stored;
        ASSERT_TRUE(Reopen());
        EXPECT_EQ(TextOf(shown), std::to_string(c.stored) + "x");
        for (int32_t expected : c.steps) {
            Click(button);
            EXPECT_EQ(stored, expected) << button << " from " << c.stored;
            EXPECT_EQ(TextOf(shown), std::to_string(expected) + "x") << button << " from " << c.stored;
        }
        EXPECT_EQ(RestartShown(), c.restart) << button << " from " << c.stored;
    }
}

TEST_F(OptionsInGame, CheckButtonsInvertTheirSettingAndThoseReadAtStartUpAskForARestart)
{
    ASSERT_TRUE(EnterGame());
    struct Case {
        const char* name;
        bool ClientSettings::*field;
        bool restart;
    };
    const Case cases[] = {
        {"WindowMode", &ClientSettings::fullScreen, true},
        {"DisableSound", &ClientSettings::disableSound, true},
        {"DisableColor", &ClientSettings::disableColor, false},
        {"DisableDetail", &ClientSettings::disableDetail, false},
        {"DisableEffect", &ClientSettings::disableEffect, false},
        {"DisableSnow", &ClientSettings::disableSnow, true},
        {"EnableDebug", &ClientSettings::enableDebug, true},
        // No desktop window here: only the setting changes.
        {"VSync", &ClientSettings::vSync, false},
    };
    for (const Case& c : cases) {
        for (const bool before : {false, true}) {
            settings().*c.field = before;
            ASSERT_TRUE(Reopen());
            EXPECT_EQ(StateOf(c.name), before ? DialogButton::kChecked : DialogButton::kNormal) << c.name;
            Click(c.name);
            EXPECT_EQ(settings().*c.field, !before) << c.name;
            EXPECT_EQ(StateOf(c.name), before ? DialogButton::kNormal : DialogButton::kChecked) << c.name;
            EXPECT_EQ(RestartShown(), c.restart) << c.name;
        }
    }
}

TEST_F(OptionsInGame, TheMoveTypePairSetsTheInterfacesMoveTypeAndShowsTheStoredOne)
{
    ASSERT_TRUE(EnterGame());
    settings().moveType = false;
    ASSERT_TRUE(Open());
    EXPECT_EQ(StateOf("MoveTypeControl"), DialogButton::kChecked);
    EXPECT_EQ(StateOf("MoveTypeSpeed"), DialogButton::kNormal);

    // Pressed twice, the checked one stays checked.
    for (int press = 0; press < 2; ++press) {
        Click("MoveTypeSpeed");
        EXPECT_TRUE(settings().moveType);
        EXPECT_EQ(client().interface.speedMoveType, 1);
        EXPECT_EQ(StateOf("MoveTypeSpeed"), DialogButton::kChecked);
        EXPECT_EQ(StateOf("MoveTypeControl"), DialogButton::kNormal);
    }
    Click("MoveTypeControl");
    EXPECT_FALSE(settings().moveType);
    EXPECT_EQ(client().interface.speedMoveType, 0);
    EXPECT_EQ(StateOf("MoveTypeSpeed"), DialogButton::kNormal);
    EXPECT_EQ(StateOf("MoveTypeControl"), DialogButton::kChecked);
    EXPECT_FALSE(RestartShown());

    settings().moveType = true;
    ASSERT_TRUE(Reopen());
    EXPECT_EQ(StateOf("MoveTypeSpeed"), DialogButton::kChecked);
    EXPECT_EQ(StateOf("MoveTypeControl"), DialogButton::kNormal);
}

TEST_F(OptionsInGame, ProgressControlsShowTheStoredValuesAndStoreTheNewOnes)
{
    ASSERT_TRUE(EnterGame());
    settings().soundVolume = 30;
    settings().musicVolume = 250;
    settings().renderRange = -0.5f;
    ASSERT_TRUE(Open());
    ASSERT_NE(Control("ControlSound"), nullptr);
    ASSERT_NE(Control("ControlMusic"), nullptr);
    ASSERT_NE(Control("ControlDistanceView"), nullptr);
    EXPECT_FLOAT_EQ(Control("ControlSound")->GetValue(), 0.3f);
    EXPECT_FLOAT_EQ(Control("ControlMusic")->GetValue(), 1.0f);
    EXPECT_FLOAT_EQ(Control("ControlDistanceView")->GetValue(), 0.0f);
    // Opening stores nothing.
    EXPECT_EQ(settings().musicVolume, 250);

    SetControl("ControlSound", 0.75f);
    EXPECT_EQ(settings().soundVolume, 75);
    SetControl("ControlDistanceView", 0.25f);
    EXPECT_FLOAT_EQ(settings().renderRange, 0.25f);
    // Without music playing the volume is only stored.
    SetControl("ControlMusic", 0.5f);
    EXPECT_EQ(settings().musicVolume, 50);
    EXPECT_EQ(SoundPlayer::GetInstance()->GetMusicId(), -1);
    // Beyond the ends the control keeps to 0..1.
    SetControl("ControlSound", 1.5f);
    EXPECT_EQ(settings().soundVolume, 100);
    SetControl("ControlSound", -1.0f);
    EXPECT_EQ(settings().soundVolume, 0);
    EXPECT_FALSE(RestartShown());
}

TEST_F(OptionsInGame, TheMusicControlSetsThePlayingTracksVolume)
{
    ASSERT_TRUE(EnterGame());
    settings().disableSound = false;
    SoundPlayer& player = *SoundPlayer::GetInstance();
    ASSERT_TRUE(player.Enable(false));
    settings().musicVolume = 50;
    const int track = player.PlayMusic("hud_music");
    ASSERT_NE(track, AudioEngine::INVALID_AUDIO_ID);
    EXPECT_FLOAT_EQ(AudioEngine::getAudioInfo(track)->volume, 0.5f);

    ASSERT_TRUE(Open());
    SetControl("ControlMusic", 0.25f);
    EXPECT_EQ(settings().musicVolume, 25);
    ASSERT_NE(AudioEngine::getAudioInfo(track), nullptr);
    EXPECT_FLOAT_EQ(AudioEngine::getAudioInfo(track)->volume, 0.25f);

    // The sound control applies the stored music volume too.
    settings().musicVolume = 80;
    SetControl("ControlSound", 0.5f);
    EXPECT_EQ(settings().soundVolume, 50);
    EXPECT_FLOAT_EQ(AudioEngine::getAudioInfo(track)->volume, 0.8f);
    EXPECT_EQ(player.GetMusicId(), track);
}

TEST_F(OptionsInGame, ThePingLineShowsThePeersPingsToTheServerAtTheSecondsPace)
{
    ASSERT_TRUE(EnterGame());
    client().frameRate.current = 42.5f;
    ASSERT_TRUE(Open());
    ASSERT_NE(client().peer, nullptr);
    netkit::PeerInterface& peer = *client().peer;
    const netkit::SystemAddress server = peer.GetSystemAddressFromIndex(0);

    // Each refresh is seen by blanking the line after it; the pings are
    // compared when they did not change around the frame that wrote them.
    // A slow machine may take the frames of a refresh to open the panel:
    // that line is not one of the loop's.
    Panel("Ping")->AsText()->SetReadyText("");
    std::vector<int32_t> refreshTimes;
    int exactChecks = 0;
    const int32_t start = client().currentTime;
    while (client().currentTime - start < 4500) {
        const int32_t lastBefore = peer.GetLastPing(server);
        const int32_t averageBefore = peer.GetAveragePing(server);
        Frame();
        const std::string line = TextOf("Ping");
        if (line.empty())
            continue;
        refreshTimes.push_back(client().currentTime);
        if (peer.GetLastPing(server) == lastBefore && peer.GetAveragePing(server) == averageBefore) {
            EXPECT_GE(lastBefore, 0);
            EXPECT_EQ(line, PingLine(lastBefore, averageBefore, 42.5f));
            ++exactChecks;
        }
        Panel("Ping")->AsText()->SetReadyText("");
    }
    EXPECT_GE(exactChecks, 1);
    // Paced at one run a window: under 40 ms ticks the pacer comes round
    // about every half second, never on every tick.
    ASSERT_GE(refreshTimes.size(), 4u);
    for (size_t i = 1; i < refreshTimes.size(); ++i) {
        EXPECT_GE(refreshTimes[i] - refreshTimes[i - 1], 480) << i;
        EXPECT_LE(refreshTimes[i] - refreshTimes[i - 1], 1000) << i;
    }
}

// Before any connection the panel opens from the start menu's button and
// its ping line shows no pings.
TEST_F(OptionsInGame, FromTheStartMenuWithoutAConnectionThePingsAreZero)
{
    ASSERT_EQ(client().peer, nullptr);
    // The menu's fetch of the version file goes to a closed loopback port.
    client().config.siteAddress = "http://127.0.0.1:1/";
    ASSERT_TRUE(dialogs().OpenDialog("StartMenu"));
    Press(ItemOf("StartMenu", {"Options"}));
    ExecuteCommandBuffer();
    ASSERT_TRUE(dialogs().IsOpen("Options"));
    client().frameRate.current = 12.5f;
    ASSERT_TRUE(FramesUntil([&] { return !TextOf("Ping").empty(); }));
    EXPECT_EQ(TextOf("Ping"), PingLine(0, 0, 12.5f));

    // The panel works before the game too.
    Click("MoveTypeSpeed");
    EXPECT_TRUE(settings().moveType);
    dialogs().CloseDialog("Options");
    dialogs().CloseDialog("StartMenu");
    Frame();
}

} // namespace
