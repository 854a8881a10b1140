/*
 * Checks ReadClientConfig, which reads ClientConfig.xml from the working folder into a
 * ClientConfig. The ClientConfigFile fixture writes the file into a WorkingFolder, resets the
 * result to its defaults and reads the file. The tests cover a full file, missing or out-of-range
 * values that keep their defaults, long addresses that are cut, and files that fail and leave the
 * struct untouched.
 */
#include "game/client/ClientConfig.h"

#include "tests/game/app/WorkingFolder.h"

#include <gtest/gtest.h>

#include <string>

using game::testing::WorkingFolder;

namespace {

// Wraps the given child elements in an XML declaration and a Client root element.
std::string config(const std::string& children)
{
    return "<?xml version=\"1.0\"?>\n<Client>\n" + children + "</Client>\n";
}

class ClientConfigFile : public ::testing::Test {
protected:
    bool read(const std::string& text)
    {
        folder.write("ClientConfig.xml", text);
        // Reset before each read so that values from an earlier loop case cannot carry into the
        // next one.
        result = ClientConfig();
        return ReadClientConfig(result);
    }
    WorkingFolder folder;
    ClientConfig result;
};

} // namespace

TEST_F(ClientConfigFile, ReadsEveryValue)
{
    ASSERT_TRUE(read(config(R"(
        <VisionRange Value="2500"/>
        <Address Value="game.example.org"/>
        <RakThreadPriority Value="-2"/>
        <Port Value="61234"/>
        <ConnectionPassword Value="seventeen-letters"/>
        <LoginConstant Value="0123456789abcdef0123456789abcdef"/>
        <HelpAddress Value="http://127.0.0.1:8080/faq/"/>)")));
    EXPECT_TRUE(result.loaded);
    EXPECT_EQ(result.visionRange, 2500);
    EXPECT_STREQ(result.address, "game.example.org");
    EXPECT_EQ(result.threadPriority, -2);
    EXPECT_EQ(result.port, 61234);
    EXPECT_EQ(result.connectionPassword, "seventeen-letters");
    EXPECT_EQ(result.loginConstant, "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(result.helpAddress, "http://127.0.0.1:8080/faq/");
}

TEST_F(ClientConfigFile, MissingValuesKeepTheirDefaultsAndLongAddressesAreCut)
{
    // Empty Address or Port elements keep the defaults. An address longer than 31 characters keeps
    // its first 31, and one of exactly 31 is kept whole. Ports 0 and 70000 fall back to 60000,
    // while 65535 is accepted.
    const struct {
        const char* children;
        const char* address;
        uint16_t port;
    } cases[] = {
        {"", "", 60000},
        {R"(<Address/><Port/>)", "", 60000},
        {R"(<Address Value="a123456789b123456789c123456789d123456789"/>)", "a123456789b123456789c123456789d", 60000},
        {R"(<Address Value="a123456789b123456789c123456789d"/>)", "a123456789b123456789c123456789d", 60000},
        {R"(<Port Value="0"/>)", "", 60000},
        {R"(<Port Value="70000"/>)", "", 60000},
        {R"(<Port Value="65535"/>)", "", 65535},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(read(config(c.children))) << c.children;
        EXPECT_TRUE(result.loaded);
        EXPECT_STREQ(result.address, c.address) << c.children;
        EXPECT_EQ(result.port, c.port) << c.children;
        // Values never given stay at their defaults: zero vision range and priority, an empty
        // password and the built-in help address.
        EXPECT_EQ(result.visionRange, 0);
        EXPECT_EQ(result.threadPriority, 0);
        EXPECT_EQ(result.connectionPassword, "");
        EXPECT_EQ(result.helpAddress, "https://korvant.example/faq/");
    }
}

TEST_F(ClientConfigFile, FailsWithoutTheFileOrItsClientElementAndChangesNothing)
{
    // A file with another root element, one cut off inside an element, and an empty file.
    for (const char* text : {"<Other><Address Value=\"x\"/></Other>", "<Client><Address", ""}) {
        folder.write("ClientConfig.xml", text);
        ClientConfig unchanged;
        // A marker: every failing read must leave it at 9 and loaded at false.
        unchanged.visionRange = 9;
        EXPECT_FALSE(ReadClientConfig(unchanged)) << text;
        EXPECT_EQ(unchanged.visionRange, 9);
        EXPECT_FALSE(unchanged.loaded);
    }
}
