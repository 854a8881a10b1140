/*
 * Checks how ClientSettings reads its values from the engine's settings store, falls back to
 * defaults and writes every key back to data/UserDefault.xml in the working folder. It also checks
 * the snow-season date rule. Each test starts from the store the shared fixture installs, where
 * only DisableSound is set.
 */
#include "game/client/ClientSettings.h"

#include "game/base/LocalDateTime.h"
#include "game/render3d/SnowSeason.h"
#include "tests/game/client/ClientFixture.h"
#include "tests/support/ReadFile.h"

#include <gtest/gtest.h>

#include <string>

using game::testing::ClientFixture;

namespace {

using Settings = ClientFixture;

// Every key Save must write; each is looked for as an opening tag "<key " in the saved file.
const char* const kKeys[] = {
    "ShowFps",       "ShowHeadObjects", "AttackRadius",  "DisableSnow",  "MoveType",
    "EnableDebug",   "DisableSound",    "DisableColor",  "DisableDetail", "VSync",
    "MusicVolume",   "SoundVolume",     "RenderRange",   "CameraZ",      "LastEmail",
    "Chat:SystemNotification",          "DisableEffect", "AntialiasingLevel", "AnisotropyLevel",
    "FullScreen",    "ResolutionMode",
};

} // namespace

TEST_F(Settings, AnEmptyStoreGivesTheDefaults)
{
    // The fixture stores DisableSound as true, so the key is removed to see the default.
    engine::UserDefault::getInstance()->deleteValueForKey("DisableSound");
    ViewCameraDistance = 1234.0f;
    ClientSettings settings;
    settings.Load();
    EXPECT_EQ(settings.overlayMode, 0);
    EXPECT_TRUE(settings.showHeadObjects && settings.attackRadius && settings.vSync);
    EXPECT_TRUE(settings.chatSystemNotification);
    EXPECT_FALSE(settings.disableSnow || settings.moveType || settings.enableDebug || settings.disableSound);
    EXPECT_FALSE(settings.disableColor || settings.disableDetail || settings.disableEffect || settings.fullScreen);
    EXPECT_EQ(settings.musicVolume, 50);
    EXPECT_EQ(settings.soundVolume, 50);
    EXPECT_FLOAT_EQ(settings.renderRange, 0.5f);
    // With nothing stored, the camera height is taken from ViewCameraDistance.
    EXPECT_FLOAT_EQ(settings.cameraHeight, 1234.0f);
    EXPECT_EQ(settings.lastEmail, "");
    EXPECT_EQ(settings.antialiasingLevel, 4);
    // The same value that the fixture's anisotropy query returns.
    EXPECT_EQ(settings.anisotropyLevel, 8);
    EXPECT_EQ(settings.resolutionMode, 6);
}

TEST_F(Settings, StoredValuesWinAndTheLastEmailReadsAlone)
{
    engine::UserDefault* store = engine::UserDefault::getInstance();
    store->setIntegerForKey("ShowFps", 3);
    store->setBoolForKey("AttackRadius", false);
    store->setFloatForKey("CameraZ", 900.0f);
    store->setStringForKey("LastEmail", "pilot@example.org");
    store->setIntegerForKey("AnisotropyLevel", 2);
    ClientSettings settings;
    settings.Load();
    // The integer stored under ShowFps becomes overlayMode.
    EXPECT_EQ(settings.overlayMode, 3);
    EXPECT_FALSE(settings.attackRadius);
    EXPECT_FLOAT_EQ(settings.cameraHeight, 900.0f);
    EXPECT_EQ(settings.lastEmail, "pilot@example.org");
    EXPECT_EQ(settings.anisotropyLevel, 2);
    std::string email;
    // LoadLastEmail reads the stored email on its own, without loading the other settings.
    LoadLastEmail(email);
    EXPECT_EQ(email, "pilot@example.org");
}

TEST_F(Settings, SaveWritesEveryKeyAndTheWindowPosition)
{
    ClientSettings settings;
    settings.Load();
    settings.musicVolume = 12;
    settings.Save();
    const std::string file = engine::testing::readFile(folder.path() + "data/UserDefault.xml");
    for (const char* key : kKeys)
        EXPECT_NE(file.find(std::string("<") + key + " "), std::string::npos) << key;
    // No desktop window here.
    EXPECT_NE(file.find("<WinPosX type=\"int\">0</WinPosX>"), std::string::npos);
    EXPECT_NE(file.find("<WinPosY type=\"int\">0</WinPosY>"), std::string::npos);
    // Changed before Save, so the file must hold 12, not the default 50.
    EXPECT_NE(file.find("<MusicVolume type=\"int\">12</MusicVolume>"), std::string::npos);
}

TEST(SnowSeason, RunsFrom21DecemberTo19February)
{
    const struct {
        int month;
        int day;
        bool snow;
    } cases[] = {
        {12, 20, false}, {12, 21, true}, {12, 31, true}, {1, 1, true},  {1, 31, true},
        {2, 19, true},   {2, 20, false}, {3, 1, false},  {6, 15, false}, {11, 30, false},
    };
    // The season runs from 21 December through 19 February inclusive, across the new year; the
    // cases check the days on each side of both ends.
    for (const auto& c : cases) {
        LocalDateTime date;
        date.year = 2015;
        date.month = c.month;
        date.day = c.day;
        EXPECT_EQ(IsSnowSeasonOn(date, false), c.snow) << c.month << "/" << c.day;
        // With the second argument true, the season is off on every date tested.
        EXPECT_FALSE(IsSnowSeasonOn(date, true)) << c.month << "/" << c.day;
    }
}
