/*
 * Tests the game's settings store, which InstallUserDefaultData installs as the engine's
 * UserDefault and which keeps its values in UserDefault.xml under the writable path. Each test
 * gets a fresh temporary folder; the fixture points the writable path there, writes or reads the
 * file directly, and simulates a new run by replacing the store. The tests show the file is read
 * once, at the first access, and written only by flush. Flush goes through UserDefault.xml.tmp, so
 * a failed save leaves the old file. Damaged files and anything that is not a regular file are
 * moved aside as .bad copies.
 */
#include "game/app/UserDefaultData.h"

#include "engine/base/Data.h"
#include "engine/base/UserDefault.h"
#include "engine/platform/FileUtils.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ReadFile.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>

using engine::UserDefault;
using engine::testing::readFile;
using engine::testing::TempDir;

namespace {

// Wraps elements in the same XML declaration and root element that a flush writes, as the first
// test checks.
std::string document(const std::string& elements)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<userDefaultRoot>\n" + elements + "</userDefaultRoot>\n";
}

// Counts overlapping matches too, because the search restarts one past each hit: count("aaa",
// "aa") is 2.
size_t count(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// The game's store on a settings file in a folder of its own.
class UserDefaultData : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The path must be set before installing so the store's file lies in this test's folder,
        // where file() and writeFile() look.
        engine::FileUtils::getInstance()->setWritablePath(dir.path());
        InstallUserDefaultData();
    }

    UserDefault* settings() { return UserDefault::getInstance(); }
    std::string file() const { return readFile(dir.path() + "UserDefault.xml"); }
    void writeFile(const std::string& text) const { dir.write("UserDefault.xml", text); }
    // A new run: a new store on the same file.
    void restart()
    {
        // Installing again would keep the current store, so it is destroyed first; its unflushed
        // values are lost, and the new store reads the file at its first access.
        UserDefault::destroyInstance();
        InstallUserDefaultData();
    }

    TempDir dir;
};

} // namespace

TEST_F(UserDefaultData, AFirstReadRecordsTheDefaultForTheNextFlush)
{
    // A missing key returns its default and records it, but the file appears only at flush.
    EXPECT_EQ(settings()->getIntegerForKey("ResolutionMode", 6), 6);
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "UserDefault.xml"));
    ASSERT_TRUE(settings()->flush());
    const std::string text = file();
    EXPECT_NE(text.find("<userDefaultRoot>"), std::string::npos) << text;
    EXPECT_NE(text.find("<ResolutionMode type=\"int\">6</ResolutionMode>"), std::string::npos) << text;
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u) << text;
}

TEST_F(UserDefaultData, ReadsTypesByTheirExactNamesAndKeepsReadsInTheAskedType)
{
    writeFile(document("<Plain type=\"bool\">false</Plain>\n"
                       "<Capital type=\"Bool\">false</Capital>\n"
                       "<Twice type=\"int\">1</Twice>\n"
                       "<Twice type=\"int\">2</Twice>\n"
                       "<Number type=\"int\">7</Number>\n"
                       "<Ratio type=\"float\">0.25</Ratio>\n"
                       "<Untyped>text</Untyped>\n"
                       "<Empty type=\"str\"></Empty>\n"));
    restart();

    // The file was written before any access, so the fresh store reads it now.
    EXPECT_FALSE(settings()->getBoolForKey("Plain", true));
    // "Bool" names no type: the string "false" is converted and kept as a bool.
    EXPECT_EQ(settings()->getStringForKey("Capital", ""), "false");
    EXPECT_FALSE(settings()->getBoolForKey("Capital", true));
    // Of two elements with one key, the first is read and only it is written back.
    EXPECT_EQ(settings()->getIntegerForKey("Twice", 0), 1);
    // An int element read as float yields 7 and is then stored and flushed as a float.
    EXPECT_FLOAT_EQ(settings()->getFloatForKey("Number", 0.0f), 7.0f);
    EXPECT_FLOAT_EQ(settings()->getFloatForKey("Ratio", 0.0f), 0.25f);
    EXPECT_EQ(settings()->getStringForKey("Untyped", ""), "text");
    // An empty str element counts as missing, so the default is returned.
    EXPECT_EQ(settings()->getStringForKey("Empty", "default"), "default");
    ASSERT_TRUE(settings()->flush());

    const std::string text = file();
    EXPECT_NE(text.find("<Capital type=\"bool\">false</Capital>"), std::string::npos) << text;
    EXPECT_EQ(count(text, "<Twice "), 1u) << text;
    EXPECT_NE(text.find("<Twice type=\"int\">1</Twice>"), std::string::npos) << text;
    EXPECT_NE(text.find("<Number type=\"float\">7"), std::string::npos) << text;
    // An element without a type attribute is read as text and written back with type str.
    EXPECT_NE(text.find("<Untyped type=\"str\">text</Untyped>"), std::string::npos) << text;
}

TEST_F(UserDefaultData, SettersTakeTheirTypeAndValuesSurviveARestart)
{
    settings()->setIntegerForKey("Volume", 40);
    // Setting a string on an int key replaces both value and type; markup characters survive the
    // round trip.
    settings()->setStringForKey("Volume", "loud & <clear>");
    settings()->setBoolForKey("VSync", false);
    settings()->setDoubleForKey("Scale", 1.5);
    settings()->setStringForKey("LastEmail", "");
    const unsigned char bytes[] = {0x00, 0xFF, 0x10, 'a', 0x80};
    engine::Data data;
    data.copy(bytes, sizeof bytes);
    settings()->setDataForKey("Blob", data);
    // Setters change only memory until flush.
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "UserDefault.xml"));
    ASSERT_TRUE(settings()->flush());

    const std::string text = file();
    // Data is stored as a str element holding its encoded text.
    EXPECT_NE(text.find("<Blob type=\"str\">AP8QYYA=</Blob>"), std::string::npos) << text;
    restart();

    EXPECT_EQ(settings()->getStringForKey("Volume", ""), "loud & <clear>");
    EXPECT_FALSE(settings()->getBoolForKey("VSync", true));
    EXPECT_DOUBLE_EQ(settings()->getDoubleForKey("Scale", 0.0), 1.5);
    // An empty string is written as an empty element and read back as missing.
    EXPECT_EQ(settings()->getStringForKey("LastEmail", "none"), "none");
    const engine::Data back = settings()->getDataForKey("Blob", engine::Data());
    // Zero and high bytes come back unchanged and at full length.
    ASSERT_EQ(back.getSize(), static_cast<ssize_t>(sizeof bytes));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(back.getBytes()), sizeof bytes),
              std::string(reinterpret_cast<const char*>(bytes), sizeof bytes));
    // A missing key gives the default data and records nothing.
    EXPECT_EQ(settings()->getDataForKey("NoBlob", data).getSize(), static_cast<ssize_t>(sizeof bytes));
    ASSERT_TRUE(settings()->flush());
    EXPECT_EQ(file().find("NoBlob"), std::string::npos);
}

TEST_F(UserDefaultData, NothingIsReadBeforeTheFirstAccessAndNotAgainAfterIt)
{
    writeFile(document("<ResolutionMode type=\"int\">13</ResolutionMode>\n"));
    EXPECT_EQ(settings()->getIntegerForKey("ResolutionMode", 6), 13);
    // A change on disk after the first access is never seen by this store.
    writeFile(document("<ResolutionMode type=\"int\">2</ResolutionMode>\n"));
    EXPECT_EQ(settings()->getIntegerForKey("ResolutionMode", 6), 13);
}

TEST_F(UserDefaultData, AFailedWriteLeavesTheOldFileAsItWas)
{
    settings()->setIntegerForKey("Kept", 1);
    ASSERT_TRUE(settings()->flush());
    const std::string before = file();
    // A folder at the temporary name makes the save fail before the real file is replaced.
    std::filesystem::create_directory(dir.path() + "UserDefault.xml.tmp");

    settings()->setIntegerForKey("Kept", 2);
    EXPECT_FALSE(settings()->flush());
    EXPECT_EQ(file(), before);
}

TEST_F(UserDefaultData, ADamagedFileIsKeptAsideBeforeTheFirstSave)
{
    const std::string damaged = document("<Good type=\"int\">5</Good>\n<Broken type=\"int\">6</Brok");
    writeFile(damaged);
    restart();
    engine::testing::LogCapture log;

    // A damaged file yields none of its values, not even the complete Good element, so the default
    // is used.
    EXPECT_EQ(settings()->getIntegerForKey("Good", 1), 1);
    ASSERT_TRUE(settings()->flush());
    // The copy keeps the damaged bytes exactly.
    EXPECT_EQ(readFile(dir.path() + "UserDefault.xml.bad"), damaged);
    EXPECT_NE(file().find("<Good type=\"int\">1</Good>"), std::string::npos);
    ASSERT_FALSE(log.lines().empty());
    // The first log line names the copy.
    EXPECT_NE(log.lines().front().find("UserDefault.xml.bad"), std::string::npos) << log.lines().front();
}

TEST_F(UserDefaultData, AFileWithAZeroByteIsKeptWholeUnderANameNoEarlierCopyHas)
{
    const std::string good = document("<Good type=\"int\">5</Good>\n");
    const struct {
        std::string bytes;
        const char* keptAs;
    } cases[] = {
        {std::string(1, '\0') + good, "UserDefault.xml.bad"},
        {good.substr(0, 60) + std::string(1, '\0') + good.substr(60), "UserDefault.xml.bad.1"},
        // The same bytes again are not kept twice.
        {good.substr(0, 60) + std::string(1, '\0') + good.substr(60), "UserDefault.xml.bad.1"},
        {good + std::string(3, '\0'), "UserDefault.xml.bad.2"},
    };
    for (const auto& c : cases) {
        writeFile(c.bytes);
        restart();
        engine::testing::LogCapture log;
        settings()->getIntegerForKey("Good", 1);
        ASSERT_TRUE(settings()->flush());
        EXPECT_EQ(readFile(dir.path() + c.keptAs), c.bytes) << c.keptAs;
        ASSERT_EQ(log.lines().size(), 1u) << c.keptAs;
        EXPECT_NE(log.lines().front().find(c.keptAs), std::string::npos) << log.lines().front();
        EXPECT_EQ(file().find('\0'), std::string::npos);
    }
    // Later cases leave the first copy untouched.
    EXPECT_EQ(readFile(dir.path() + "UserDefault.xml.bad"), cases[0].bytes);
    // Four cases made only three copies, because the repeat was not kept again.
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "UserDefault.xml.bad.3"));
}

// The hundred-and-first damaged file is kept like the first: none is lost.
TEST_F(UserDefaultData, EveryDamagedFileIsKeptHoweverManyCameBefore)
{
    // Takes .bad and .bad.1 to .bad.99, so the next free name is .bad.100.
    for (int number = 0; number < 100; ++number)
        dir.write("UserDefault.xml.bad" + (number > 0 ? "." + std::to_string(number) : std::string()),
                  "earlier " + std::to_string(number));
    const std::string damaged = document("<Good type=\"int\">5</Good>\n<Broken type=\"int\">6</Brok");
    writeFile(damaged);
    restart();
    engine::testing::LogCapture log;
    settings()->getIntegerForKey("Good", 1);
    ASSERT_TRUE(settings()->flush());
    // The earlier copies keep their contents; only the new name receives the damaged file.
    EXPECT_EQ(readFile(dir.path() + "UserDefault.xml.bad.100"), damaged);
    EXPECT_EQ(readFile(dir.path() + "UserDefault.xml.bad.99"), "earlier 99");
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines().front().find("kept as " + dir.path() + "UserDefault.xml.bad.100"), std::string::npos)
        << log.lines().front();
}

// Only a regular file is the store. A fifo would hold the start for ever (a
// reader waits for a writer), a folder would refuse every save: each is
// moved aside unopened, and the settings start afresh.
TEST_F(UserDefaultData, WhatIsNoRegularFileIsMovedAsideUnopened)
{
    // The last case is a link; symlink_status shows the link itself was moved aside, not the
    // device behind it.
    const struct {
        const char* what;
        std::function<void(const std::string&)> make;
        std::filesystem::file_type type;
    } cases[] = {
        {"fifo", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); },
         std::filesystem::file_type::fifo},
        {"folder",
         [](const std::string& path) { std::filesystem::create_directories(path + "/inside"); },
         std::filesystem::file_type::directory},
        {"link to a device", [](const std::string& path) { std::filesystem::create_symlink("/dev/zero", path); },
         std::filesystem::file_type::symlink},
    };
    // A name taken by an earlier copy stays as it is.
    dir.write("UserDefault.xml.bad", "earlier");
    const std::string path = dir.path() + "UserDefault.xml";
    // Starts at 1 because .bad is already taken; each case takes the next number.
    int number = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.make(path);
        restart();
        engine::testing::LogCapture log;
        // Nothing is read from what was moved, so the default comes back.
        EXPECT_EQ(settings()->getIntegerForKey("Volume", 7), 7);
        const std::string aside = path + ".bad." + std::to_string(number++);
        EXPECT_EQ(std::filesystem::symlink_status(aside).type(), c.type);
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines().front().find("kept as " + aside), std::string::npos) << log.lines().front();
        // A save and a new run then show a regular file was created at the freed path.
        settings()->setIntegerForKey("Volume", 8);
        ASSERT_TRUE(settings()->flush());
        restart();
        EXPECT_EQ(settings()->getIntegerForKey("Volume", 7), 8);
        // Frees the path for the next case's fifo, folder or link.
        std::filesystem::remove(path);
    }
    EXPECT_EQ(readFile(dir.path() + "UserDefault.xml.bad"), "earlier");
}

TEST_F(UserDefaultData, AWriteToAFullDiskLeavesNoTemporaryFileAndTheOldFileAsItWas)
{
    settings()->setIntegerForKey("Kept", 1);
    ASSERT_TRUE(settings()->flush());
    const std::string before = file();
    // Every write to it fails as on a full disk.
    std::filesystem::create_symlink("/dev/full", dir.path() + "UserDefault.xml.tmp");

    settings()->setIntegerForKey("Kept", 2);
    EXPECT_FALSE(settings()->flush());
    EXPECT_EQ(file(), before);
    // The failed write also removes the temporary link, so the next flush can use that name.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(dir.path() + "UserDefault.xml.tmp")));
    // The value 2 is still in memory, so this save writes it and the new run reads it.
    ASSERT_TRUE(settings()->flush());
    restart();
    EXPECT_EQ(settings()->getIntegerForKey("Kept", 0), 2);
}

TEST_F(UserDefaultData, KeysThatAreNoElementNamesAreRefused)
{
    engine::testing::LogCapture log;
    // A space, a leading digit, markup or an empty key is no valid element name: the set is
    // refused, nothing is stored, and a log line is written.
    for (const char* key : {"two words", "1st", "a<b", ""}) {
        settings()->setIntegerForKey(key, 3);
        EXPECT_EQ(settings()->getIntegerForKey(key, 9), 9) << key;
    }
    // Letters, digits, underscore, hyphen and dot are accepted after a leading letter.
    settings()->setIntegerForKey("Ok_key-1.x", 3);
    ASSERT_TRUE(settings()->flush());
    restart();
    EXPECT_EQ(settings()->getIntegerForKey("Ok_key-1.x", 0), 3);
    EXPECT_FALSE(log.lines().empty());
}

TEST_F(UserDefaultData, InstallingAgainKeepsTheInstalledStore)
{
    settings()->setIntegerForKey("Unsaved", 4);
    UserDefault* installed = settings();
    // A second install keeps the first store and its unsaved values.
    InstallUserDefaultData();
    EXPECT_EQ(settings(), installed);
    EXPECT_EQ(settings()->getIntegerForKey("Unsaved", 0), 4);
}
