/*
 * Tests the XML settings store. The fixture points the writable folder at a fresh temporary
 * directory and parses the file back with tinyxml2, so the expectations are on what the store
 * actually wrote to disk. Most tests use the singleton from getInstance. The last two install a
 * CountingStore with setInstance to see when the base class asks for a flush, without writing
 * through the override.
 */
#include "engine/base/UserDefault.h"

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

#include "tests/support/ReadFile.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace engine;
using engine::testing::readFile;
using engine::testing::TempDir;

namespace {

// The settings file in a fresh writable folder.
class UserDefaultTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before the test's getInstance calls, so the store finds or creates its file in this
        // test's own folder.
        FileUtils::getInstance()->setWritablePath(dir.path());
        path = dir.path() + "UserDefault.xml";
    }

    // The children of "userDefaultRoot" as name=text pairs, in file order.
    std::vector<std::string> elements() const
    {
        // Loads the file again on each call, so each call sees the file as it is on disk at that
        // moment. A failed load or a missing root fails the test but still returns an empty list.
        tinyxml2::XMLDocument doc;
        EXPECT_EQ(doc.LoadFile(path.c_str()), tinyxml2::XML_SUCCESS);
        const tinyxml2::XMLElement* root = doc.RootElement();
        EXPECT_NE(root, nullptr);
        std::vector<std::string> out;
        if (!root)
            return out;
        EXPECT_STREQ(root->Name(), "userDefaultRoot");
        for (const tinyxml2::XMLElement* e = root->FirstChildElement(); e; e = e->NextSiblingElement())
            out.push_back(std::string(e->Name()) + "=" + (e->GetText() ? e->GetText() : ""));
        return out;
    }

    TempDir dir;
    std::string path;
};

// Its flush only counts calls and writes nothing, so a test can see whether and how often a
// base-class method asks for one.
class CountingStore : public UserDefault {
public:
    bool flush() override
    {
        ++flushes;
        return true;
    }
    int flushes = 0;
};

} // namespace

TEST_F(UserDefaultTest, FirstUseCreatesAnEmptySettingsFile)
{
    ASSERT_NE(UserDefault::getInstance(), nullptr);
    EXPECT_TRUE(elements().empty());
    EXPECT_EQ(UserDefault::getInstance(), UserDefault::getInstance());
}

TEST_F(UserDefaultTest, NoInstanceWhenTheFileCannotBeCreated)
{
    // A plain file named notafolder makes the writable path point inside a file. The settings file
    // then cannot be created, and getInstance gives null.
    dir.write("notafolder", "x");
    FileUtils::getInstance()->setWritablePath(dir.path() + "notafolder/");
    EXPECT_EQ(UserDefault::getInstance(), nullptr);
}

TEST_F(UserDefaultTest, ValuesAreWrittenAsText)
{
    UserDefault* settings = UserDefault::getInstance();
    settings->setIntegerForKey("k", -5);
    settings->setFloatForKey("f", 0.1f);
    settings->setDoubleForKey("d", 2.5);
    settings->setBoolForKey("b", true);
    settings->setStringForKey("s", " a < b & c ");
    Data data;
    data.copy(reinterpret_cast<const unsigned char*>("abc"), 3);
    settings->setDataForKey("data", data);

    // Floats and doubles are written with six decimals (0.1f as 0.100000), bools as true, and data
    // as base64 ("abc" as YWJj). The string containing < and & reads back intact, and readFile
    // checks the raw form of the integer element.
    EXPECT_EQ(elements(), (std::vector<std::string>{"k=-5", "f=0.100000", "d=2.500000", "b=true",
                                                    "s= a < b & c ", "data=YWJj"}));
    EXPECT_NE(readFile(path).find("<k>-5</k>"), std::string::npos);

    EXPECT_EQ(settings->getIntegerForKey("k", 0), -5);
    EXPECT_EQ(settings->getFloatForKey("f", 0.0f), 0.1f);
    EXPECT_EQ(settings->getDoubleForKey("d", 0.0), 2.5);
    EXPECT_TRUE(settings->getBoolForKey("b", false));
    EXPECT_EQ(settings->getStringForKey("s", ""), " a < b & c ");
    Data back = settings->getDataForKey("data", Data::Null);
    ASSERT_EQ(back.getSize(), 3);
    EXPECT_EQ(std::memcmp(back.getBytes(), "abc", 3), 0);
    EXPECT_TRUE(settings->flush());
}

TEST_F(UserDefaultTest, GettersFallBackToTheDefault)
{
    dir.write("UserDefault.xml", "<?xml version=\"1.0\"?><userDefaultRoot><caps>TRUE</caps><empty/>"
                                 "<bad>@@@@</bad><n>12abc</n></userDefaultRoot>");
    UserDefault* settings = UserDefault::getInstance();
    // Only the exact lowercase text reads as true: TRUE gives false even with a default of true,
    // and the default is used only when the key is absent.
    EXPECT_FALSE(settings->getBoolForKey("caps", true));
    EXPECT_TRUE(settings->getBoolForKey("missing", true));
    EXPECT_EQ(settings->getIntegerForKey("empty", 7), 7);
    // An integer is read from the leading digits, so 12abc gives 12; an element with no text falls
    // back to the default.
    EXPECT_EQ(settings->getIntegerForKey("n", 0), 12);
    EXPECT_EQ(settings->getStringForKey("missing", "dflt"), "dflt");
    EXPECT_EQ(settings->getDoubleForKey(nullptr, 1.5), 1.5);

    Data fallback;
    fallback.copy(reinterpret_cast<const unsigned char*>("z"), 1);
    // A missing key returns the fallback, but a present element whose text decodes to nothing
    // gives an empty result, not the fallback.
    EXPECT_EQ(settings->getDataForKey("missing", fallback).getSize(), 1);
    // Text with no base64 characters decodes to nothing.
    EXPECT_EQ(settings->getDataForKey("bad", fallback).getSize(), 0);
}

TEST_F(UserDefaultTest, SetReplacesAnExistingKeyAndAppendsANewOne)
{
    UserDefault* settings = UserDefault::getInstance();
    settings->setStringForKey("a", "1");
    settings->setStringForKey("b", "2");
    settings->setStringForKey("a", "3");
    settings->setStringForKey("c", "4");
    // Replacing keeps a in its first position instead of moving it to the end.
    EXPECT_EQ(elements(), (std::vector<std::string>{"a=3", "b=2", "c=4"}));
}

TEST_F(UserDefaultTest, KeysThatAreNotXmlNamesAreRefused)
{
    UserDefault* settings = UserDefault::getInstance();
    std::vector<std::string> lines;
    // Collects every log line written during the calls. The sink is removed before the checks, so
    // later output does not land in the vector.
    const int sink = addLogSink([&](const std::string& line) { lines.push_back(line); });
    for (const char* key : {"1abc", "a b", "", "a<b", "-x", "a/b"})
        settings->setIntegerForKey(key, 1);
    settings->setIntegerForKey(nullptr, 1);
    settings->setIntegerForKey("_a.b-c:d9", 2);
    removeLogSink(sink);

    EXPECT_EQ(elements(), std::vector<std::string>{"_a.b-c:d9=2"});
    // Seven refused calls, one with a null key, together with the accepted key, must yield exactly
    // six log lines.
    EXPECT_EQ(lines.size(), 6u);
}

TEST_F(UserDefaultTest, CorruptFileSurvivesTheNextSet)
{
    const std::string corrupt = "<?xml version=\"1.0\"?>\n<userDefaultRoot><Volume>80</Volume><Name>x</Na";
    dir.write("UserDefault.xml", corrupt);
    UserDefault* settings = UserDefault::getInstance();
    ASSERT_NE(settings, nullptr);
    settings->setIntegerForKey("k", 1);
    settings->deleteValueForKey("Volume");
    // Neither the set nor the delete writes over a file that fails to parse: its bytes stay
    // identical, and flush reports failure.
    EXPECT_EQ(readFile(path), corrupt);
    EXPECT_FALSE(settings->flush());
    // Volume is present in the corrupt file yet cannot be read, so the getter falls back to 5.
    EXPECT_EQ(settings->getIntegerForKey("Volume", 5), 5);

    // A file with no element at all is kept too.
    dir.write("UserDefault.xml", "just text");
    settings->setIntegerForKey("k", 1);
    EXPECT_EQ(readFile(path), "just text");
}

TEST_F(UserDefaultTest, MissingOrEmptyFileIsStartedAfresh)
{
    UserDefault* settings = UserDefault::getInstance();
    std::filesystem::remove(path);
    // The instance already exists when the file is removed. The next set starts a new file holding
    // only the new key, and the same happens for a file emptied to zero bytes.
    settings->setIntegerForKey("a", 1);
    EXPECT_EQ(elements(), std::vector<std::string>{"a=1"});

    dir.write("UserDefault.xml", "");
    settings->setIntegerForKey("b", 2);
    EXPECT_EQ(elements(), std::vector<std::string>{"b=2"});
}

TEST_F(UserDefaultTest, WritesGoThroughATemporaryFile)
{
    UserDefault* settings = UserDefault::getInstance();
    settings->setIntegerForKey("a", 1);
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    EXPECT_TRUE(settings->flush());

    // When the temporary file cannot be written the settings file stays as it was.
    const std::string before = readFile(path);
    // A directory in the way of the temporary file makes writing it fail, which must leave the
    // real file byte-identical.
    std::filesystem::create_directory(path + ".tmp");
    settings->setIntegerForKey("b", 2);
    EXPECT_FALSE(settings->flush());
    EXPECT_EQ(readFile(path), before);

    std::filesystem::remove(path + ".tmp");
    // Once the blocker is gone, a set and a flush succeed again, with b after a.
    settings->setIntegerForKey("b", 2);
    EXPECT_TRUE(settings->flush());
    EXPECT_EQ(elements(), (std::vector<std::string>{"a=1", "b=2"}));
}

TEST_F(UserDefaultTest, DeleteRemovesTheElementAndFlushesOnlyThen)
{
    UserDefault::getInstance()->setIntegerForKey("a", 1);
    UserDefault::getInstance()->setIntegerForKey("b", 2);

    // Created with new and never deleted here, since setInstance takes it over.
    auto* store = new CountingStore();
    UserDefault::setInstance(store);
    EXPECT_EQ(UserDefault::getInstance(), store);

    // Deleting an absent key asks for no flush. Deleting a present key asks for exactly one. The
    // counting override writes nothing, so the element's removal from the file comes from the
    // delete itself.
    store->deleteValueForKey("absent");
    EXPECT_EQ(store->flushes, 0);
    store->deleteValueForKey("a");
    EXPECT_EQ(store->flushes, 1);
    EXPECT_EQ(elements(), std::vector<std::string>{"b=2"});
}

TEST_F(UserDefaultTest, InstalledStoreTakesThePlaceOfTheFile)
{
    auto* store = new CountingStore();
    UserDefault::setInstance(store);
    // Installing the same pointer a second time leaves it in place: getInstance still returns it
    // afterwards.
    UserDefault::setInstance(store);
    EXPECT_EQ(UserDefault::getInstance(), store);
    // With a store installed before any getInstance call, no settings file is ever created in this
    // folder.
    EXPECT_FALSE(std::filesystem::exists(path));

    // The engine's own delete finds no file to work on.
    store->deleteValueForKey("a");
    EXPECT_EQ(store->flushes, 0);
    EXPECT_FALSE(std::filesystem::exists(path));

    // Replacing the store deletes the previous one.
    UserDefault::setInstance(new CountingStore());
    EXPECT_NE(UserDefault::getInstance(), nullptr);
}
