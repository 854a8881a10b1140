/*
 * Checks how a screenshot folder is chosen. UserPicturesFolder reads the pictures entry of
 * user-dirs.dirs under $XDG_CONFIG_HOME, or else ~/.config, and falls back to $HOME/Pictures.
 * MakeScreenshotFolder makes an app-named folder inside that pictures folder, or falls back to a
 * screenshots folder under the writable path. Variables are set or unset through ScopedEnvironment
 * objects in order, and a later one is relied on to override an earlier one for the same variable.
 */
#include "game/app/ScreenshotFolder.h"

#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using engine::testing::ScopedEnvironment;
using engine::testing::TempDir;

namespace {

bool isFolder(const std::string& path)
{
    return std::filesystem::is_directory(path);
}

} // namespace

TEST(ScreenshotFolder, PicturesComeFromUserDirsElseHomePictures)
{
    TempDir home;
    // TempDir paths end in a separator, as the second test's direct appends show, so the last
    // character is dropped. HOME then has no trailing slash, and "/Pictures" appends without a
    // doubled separator.
    const std::string homePath = home.path().substr(0, home.path().size() - 1);
    ScopedEnvironment homeVariable("HOME", homePath.c_str());
    ScopedEnvironment configVariable("XDG_CONFIG_HOME", nullptr);

    // No user-dirs.dirs exists yet, so only the fallback can answer.
    EXPECT_EQ(UserPicturesFolder(), homePath + "/Pictures");

    // Accepted: a "$HOME/" prefix, an absolute path (its trailing slash dropped), and leading
    // spaces. Rejected: a commented line, a relative path, $HOME not followed by "/", an unquoted
    // value and another key.
    const struct {
        const char* line;
        std::string expected;
    } cases[] = {
        {"XDG_PICTURES_DIR=\"$HOME/Bilder\"", homePath + "/Bilder"},
        {"  XDG_PICTURES_DIR=\"/srv/shots/\"", "/srv/shots"},
        {"# XDG_PICTURES_DIR=\"/commented\"", homePath + "/Pictures"},
        {"XDG_PICTURES_DIR=\"relative/path\"", homePath + "/Pictures"},
        {"XDG_PICTURES_DIR=\"$HOMEWORK\"", homePath + "/Pictures"},
        {"XDG_PICTURES_DIR=unquoted", homePath + "/Pictures"},
        {"XDG_MUSIC_DIR=\"$HOME/Music\"", homePath + "/Pictures"},
    };
    for (const auto& c : cases) {
        // The file is rewritten in each pass, with a desktop entry first, so the parser must look
        // past other keys.
        home.write(".config/user-dirs.dirs", std::string("XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n") + c.line + "\n");
        EXPECT_EQ(UserPicturesFolder(), c.expected) << c.line;
    }

    // $XDG_CONFIG_HOME takes the place of ~/.config.
    TempDir config;
    config.write("user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Fotos\"\n");
    ScopedEnvironment configSet("XDG_CONFIG_HOME", config.path().c_str());
    EXPECT_EQ(UserPicturesFolder(), homePath + "/Fotos");

    // With neither HOME nor XDG_CONFIG_HOME set there is no folder at all, not a relative one.
    ScopedEnvironment noHome("HOME", nullptr);
    ScopedEnvironment noConfig("XDG_CONFIG_HOME", nullptr);
    EXPECT_EQ(UserPicturesFolder(), "");
}

TEST(ScreenshotFolder, AppNameFolderIsMadeInThePicturesUnlessItCannotBe)
{
    TempDir dir;
    // Neither folder exists yet, so the first call must create the pictures folder as well as the
    // app folder.
    const std::string pictures = dir.path() + "Pictures";
    const std::string writable = dir.path() + "data/";

    EXPECT_EQ(MakeScreenshotFolder(pictures, "Korvant", writable), pictures + "/Korvant/");
    EXPECT_TRUE(isFolder(pictures + "/Korvant"));
    // An existing folder is taken as it is.
    EXPECT_EQ(MakeScreenshotFolder(pictures, "Korvant", writable), pictures + "/Korvant/");

    // A plain file with the app's name blocks making the folder there.
    dir.write("Pictures/InTheWay", "a file");
    const struct {
        const char* why;
        std::string pictures;
        std::string appName;
    } fallbacks[] = {
        {"a file in the way", pictures, "InTheWay"},
        {"a parent step", pictures, "../x"},
        {"a separator", pictures, "a/b"},
        {"a control character", pictures, "a\nb"},
        {"an empty name", pictures, ""},
        {"no pictures folder", "", "Korvant"},
    };
    for (const auto& c : fallbacks) {
        // Each case falls back to the same folder, and the first fallback creates it under a
        // writable path that did not exist before.
        EXPECT_EQ(MakeScreenshotFolder(c.pictures, c.appName, writable), writable + "screenshots/") << c.why;
    }
    EXPECT_TRUE(isFolder(writable + "screenshots"));
    // The rejected names "../x" and "a/b" must create nothing outside or inside the pictures
    // folder.
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "x"));
    EXPECT_FALSE(std::filesystem::exists(pictures + "/a"));
}
