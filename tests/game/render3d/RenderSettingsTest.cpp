/*
 * Loads client render settings files into RenderSettings and checks what each section produces.
 * The sources are the sample resource and small files written to a temporary directory. A fake
 * DialogHost sets the interface scale through a DialogManager, and the shared Toolkit viewport is
 * set to 1024 by 768 so the label mask's size can be checked. The checks cover colours, scaled
 * sizes, chat channels and name colours, and sky layers. A log capture shows that a complete file
 * reports nothing, while a partial one reports exactly one line.
 */
#include "game/render3d/RenderSettings.h"

#include "game/ui/DialogHost.h"
#include "game/ui/DialogManager.h"
#include "game/render3d/ToolkitState.h"

#include "engine/base/Log.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using engine::testing::TempDir;

namespace {

constexpr const char* kSample = "resources/ClientRenderSettings.xml";

// Components are in ARGB order: index 0 is alpha, followed by red, green and blue. "what" labels
// the colour in a failure message.
void ExpectColor(const SettingsColor& color, float a, float r, float g, float b, const std::string& what)
{
    EXPECT_NEAR(color[0], a, 1e-5f) << what;
    EXPECT_NEAR(color[1], r, 1e-5f) << what;
    EXPECT_NEAR(color[2], g, 1e-5f) << what;
    EXPECT_NEAR(color[3], b, 1e-5f) << what;
}

// A client whose window makes the interface scale the test wants (the
// interface is 800 by 600).
class ScaledHost : public DialogHost {
public:
    explicit ScaledHost(float scale)
        : _scale(scale)
    {
    }
    // At scale 1.5 the window is 1200 by 900; the cast drops any fraction.
    int32_t GetWindowWidth() const override { return static_cast<int32_t>(800 * _scale); }
    int32_t GetWindowHeight() const override { return static_cast<int32_t>(600 * _scale); }

private:
    float _scale;
};

class RenderSettingsTest : public ::testing::Test {
protected:
    RenderSettingsTest()
    {
        // Toolkit() is shared state, and the label mask is sized from this viewport. The
        // destructor sets it back to 0 so that other tests start without one.
        Toolkit().viewportWidth = 1024;
        Toolkit().viewportHeight = 768;
    }
    ~RenderSettingsTest() override
    {
        Toolkit().viewportWidth = 0;
        Toolkit().viewportHeight = 0;
    }

    // Render settings read at that interface scale.
    void ScaleBy(float scale)
    {
        // The host is set before Init, which reads the window size to work out the scale. The
        // assertion confirms that the window yields exactly the scale that was asked for.
        host = std::make_unique<ScaledHost>(scale);
        dialogs.SetHost(host.get());
        dialogs.Init();
        ASSERT_FLOAT_EQ(dialogs.GetScale(), scale);
        // Sizes read by Load are multiplied by this manager's scale, so ScaleBy has to be called
        // before Load.
        settings.SetDialogManager(&dialogs);
    }

    TempDir dir;
    // Declared before dialogs, so it is destroyed after the manager that holds its address.
    std::unique_ptr<ScaledHost> host;
    DialogManager dialogs;
    RenderSettings settings;
};

TEST_F(RenderSettingsTest, TheSampleFileFillsEverySection)
{
    ScaleBy(2.0f);
    engine::testing::LogCapture log;
    ASSERT_TRUE(settings.Load(kSample));
    // A complete file: nothing is reported missing.
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();

    // Every relation colour in the sample is fully opaque.
    for (int i = 0; i < RenderSettings::kRelationCount; ++i)
        EXPECT_FLOAT_EQ(settings.relationColors[static_cast<size_t>(i)][0], 1.0f) << i;
    ExpectColor(settings.relationColors[RenderSettings::kPirate], 1.0f, 230 / 255.0f, 40 / 255.0f, 40 / 255.0f,
                "pirate");
    EXPECT_EQ(settings.robotNameFontSet, "robot_name");
    EXPECT_FLOAT_EQ(settings.robotNameHeight, 28.0f);
    EXPECT_EQ(settings.clanNameFontSet, "robot_clan");
    EXPECT_EQ(settings.upgradeNameFontSet, "robot_upgrade");
    EXPECT_EQ(settings.monsterNameFontSet, "monster_name");
    EXPECT_FLOAT_EQ(settings.monsterNameHeight, 26.0f);
    EXPECT_FLOAT_EQ(settings.healthBarHeight, 12.0f);
    EXPECT_FLOAT_EQ(settings.healthBarW, 96.0f);
    EXPECT_FLOAT_EQ(settings.healthBarH, 10.0f);
    for (const HudIndicatorStyle* style : {&settings.teleportation, &settings.extraction}) {
        EXPECT_FLOAT_EQ(style->boxHeight, 80.0f);
        EXPECT_FLOAT_EQ(style->textHeight, 28.0f);
        EXPECT_FLOAT_EQ(style->indicatorHeight, 16.0f);
        EXPECT_FLOAT_EQ(style->indicatorHeightUnits, 12.0f);
        EXPECT_FLOAT_EQ(style->indicatorWidthUnits, 240.0f);
        EXPECT_EQ(style->fontSet, "indicator_text");
        EXPECT_FLOAT_EQ(style->textColor[0], 1.0f);
    }

    const MapMarkerStyle& city = settings.mapMarkers[RenderSettings::kMarkerCity];
    EXPECT_EQ(city.width, 28);
    EXPECT_EQ(city.height, 28);
    const MapMarkerStyle& pirate = settings.mapMarkers[RenderSettings::kMarkerPlayerPirate];
    EXPECT_EQ(pirate.width, 16);

    EXPECT_EQ(settings.gameData.capacitySmall, 159);
    EXPECT_EQ(settings.gameData.capacityFull, 161);
    EXPECT_EQ(settings.gameData.normalAction, 4);
    EXPECT_EQ(settings.gameData.upgradeActionA, 5);
    EXPECT_EQ(settings.gameData.upgradeAction, 4);
    EXPECT_EQ(settings.gameData.healthSmall, 161);
    EXPECT_EQ(settings.gameData.ammunitionFull, 158);

    for (const ChatChannelStyle& channel : settings.chatChannels) {
        EXPECT_FALSE(channel.title.empty());
        EXPECT_FLOAT_EQ(channel.color[0], 1.0f);
    }
    EXPECT_EQ(settings.chatChannels[0].title, "chat_channel_all");
    EXPECT_EQ(settings.chatChannels[0].background, 3);
    EXPECT_EQ(settings.chatChannels[1].background, 0);
    EXPECT_EQ(settings.chatNameColors.size(), 7u);
    // The keys the chat lines are coloured by.
    for (const char* key : {"My", "Party", "Common", "Private"})
        EXPECT_EQ(settings.chatNameColors.count(key), 1u) << key;
    // "Moderator" has no colour of its own: the one before it.
    EXPECT_EQ(settings.chatNameColors["Moderator"], settings.chatNameColors["Admin"]);
    ExpectColor(settings.chatSeparatorColor, 1.0f, 128 / 255.0f, 128 / 255.0f, 128 / 255.0f, "separator");

    ASSERT_EQ(settings.clearSkyLayers.size(), 2u);
    ASSERT_EQ(settings.anomalySkyLayers.size(), 1u);
    EXPECT_EQ(settings.clearSkyLayers[1].texture, 8);
    EXPECT_NEAR(settings.clearSkyLayers[1].blue, 215 / 255.0f, 1e-6f);

    // The label mask covers the 3D view.
    EXPECT_EQ(settings.GetLabelMask().GetWidth(), 1024);
    EXPECT_EQ(settings.GetLabelMask().GetHeight(), 768);
    // One bit per viewport pixel, 1024 × 768 / 8 = 98,304 bytes, plus eight more.
    EXPECT_EQ(settings.GetLabelMask().GetBytes().size(), 1024u * 768u / 8u + 8u);
}

TEST_F(RenderSettingsTest, ColoursSizesAndListsReadAsTheFileWritesThem)
{
    ScaleBy(1.5f);
    // Preset so the test can see that an element without ColorARGB leaves the colour as it was.
    settings.relationColors[RenderSettings::kClean] = {0.25f, 0.25f, 0.25f, 0.25f};
    const std::string file = dir.write("ClientRenderSettings.xml", R"(<RenderSettings>
      <RobotHead>
        <ColorInMyParty ColorARGB="255 128 0 255"/>
        <ColorClean/>
        <ColorPirate ColorARGB="51 102"/>
        <ProgressHP Height="2.5" W="10.7" H="-3.9"/>
      </RobotHead>
      <MapView><Quest Shader="7" W="10.7" H="3"/></MapView>
      <ChatData>
        <Channels>
          <Channel Id="0" Title="zero"/><Channel Id="12" Title="twelve"/><Channel Id="-1" Title="minus"/>
          <Channel Id="11" Title="last" Info="eleven"/><Channel Id="1" Title="first"/>
        </Channels>
        <Names><First/><Second ColorARGB="255 0 255 0"/><Third/><Second/></Names>
      </ChatData>
      <SkyBox><Anomaly/><Clear texture="4" ColorRGB="255 127.5 0"/><Cloud texture="9"/></SkyBox>
    </RenderSettings>)");
    ASSERT_TRUE(settings.Load(file));

    // 128 / 255 is about 0.50196, and 255 maps to exactly 1.
    ExpectColor(settings.relationColors[RenderSettings::kInMyParty], 1.0f, 0.50196f, 0.0f, 1.0f, "party");
    // Without the attribute the colour stays; a short one sets what it gives.
    ExpectColor(settings.relationColors[RenderSettings::kClean], 0.25f, 0.25f, 0.25f, 0.25f, "clean");
    ExpectColor(settings.relationColors[RenderSettings::kPirate], 0.2f, 0.4f, 0.0f, 0.0f, "pirate");
    // Whole units first, then the scale.
    EXPECT_FLOAT_EQ(settings.healthBarW, 15.0f);
    // W 10.7 truncates to 10, then 10 × 1.5 = 15. H −3.9 truncates toward zero to −3, then −3 ×
    // 1.5 = −4.5. Height is scaled without truncation: 2.5 × 1.5 = 3.75.
    EXPECT_FLOAT_EQ(settings.healthBarH, -4.5f);
    EXPECT_FLOAT_EQ(settings.healthBarHeight, 3.75f);
    const MapMarkerStyle& quest = settings.mapMarkers[RenderSettings::kMarkerQuest];
    // W 10.7 becomes 10 and then 15; H 3 × 1.5 = 4.5, which is stored as 4.
    EXPECT_EQ(quest.width, 15);
    EXPECT_EQ(quest.height, 4);

    // Channels outside 1..11 name no record.
    EXPECT_EQ(settings.chatChannels[0].title, "first");
    // Ids 1 to 11 fill indices 0 to 10. Ids 0, 12 and −1 are dropped, and ids never named leave
    // their titles empty.
    EXPECT_EQ(settings.chatChannels[10].title, "last");
    EXPECT_EQ(settings.chatChannels[10].info, "eleven");
    for (size_t i = 1; i < 10; ++i)
        EXPECT_TRUE(settings.chatChannels[i].title.empty()) << i;

    // A name without a colour takes the one before it, transparent black
    // for the first; a name read again takes its later colour.
    ASSERT_EQ(settings.chatNameColors.size(), 3u);
    ExpectColor(settings.chatNameColors["First"], 0, 0, 0, 0, "First");
    ExpectColor(settings.chatNameColors["Third"], 1, 0, 1, 0, "Third");
    // Second appears twice. Its later element has no colour, so it takes Third's, which Third had
    // taken from the first Second; the map keeps one key, so its size is 3.
    ExpectColor(settings.chatNameColors["Second"], 1, 0, 1, 0, "Second");

    ASSERT_EQ(settings.anomalySkyLayers.size(), 1u);
    // An Anomaly element without attributes still adds a layer, with texture 0 and red 0.
    EXPECT_EQ(settings.anomalySkyLayers[0].texture, 0);
    EXPECT_EQ(settings.anomalySkyLayers[0].red, 0.0f);
    ASSERT_EQ(settings.clearSkyLayers.size(), 1u);
    EXPECT_EQ(settings.clearSkyLayers[0].texture, 4);
    // 127.5 / 255 = 0.5. The Cloud element adds to neither list, as both sizes of 1 show.
    EXPECT_FLOAT_EQ(settings.clearSkyLayers[0].red, 1.0f);
    EXPECT_FLOAT_EQ(settings.clearSkyLayers[0].green, 0.5f);
}

TEST_F(RenderSettingsTest, MissingElementsKeepTheirDefaultsAndAreReportedOnce)
{
    // Set before the loads so the test can see that a file lacking that colour leaves it alone.
    settings.relationColors[RenderSettings::kMonster] = {1, 1, 1, 1};
    const std::string cases[] = {
        "<RenderSettings/>",
        "<RenderSettings><RobotHead><Teleportation/></RobotHead><ChatData/></RenderSettings>",
        "<Other/>",
    };
    for (const std::string& text : cases) {
        engine::testing::LogCapture log;
        // The same settings object is loaded three times. Even a root other than RenderSettings
        // loads successfully and logs a single line.
        ASSERT_TRUE(settings.Load(dir.write("Partial.xml", text))) << text;
        EXPECT_EQ(log.lines().size(), 1u) << text;
        EXPECT_EQ(settings.relationColors[RenderSettings::kMonster][0], 1.0f);
        // None of these files supplies chat names, so the map stays empty.
        EXPECT_TRUE(settings.chatNameColors.empty());
        // The mask is made all the same.
        EXPECT_EQ(settings.GetLabelMask().GetWidth(), 1024);
    }

    // No file: nothing changes, not even the mask.
    RenderSettings untouched;
    EXPECT_FALSE(untouched.Load(dir.path() + "Missing.xml"));
    // A width of 0 is the mask's state before any successful Load.
    EXPECT_EQ(untouched.GetLabelMask().GetWidth(), 0);
}

} // namespace
