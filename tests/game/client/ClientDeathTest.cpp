/*
 * Death tests that run the client in a child process and match its exit code and standard error.
 * The fixture selects the threadsafe death-test style before the base setup. Each child first
 * sends engine log lines to standard error, wrapped in brackets, so the expected output can be
 * matched with a regex.
 */
#include "game/client/Client.h"

#include "tests/game/client/ClientFixture.h"

#include "engine/base/Log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

using game::testing::ClientFixture;

namespace {

class ClientDeathTest : public ClientFixture {
protected:
    void SetUp() override
    {
        // Set before ClientFixture::SetUp so that it applies to every death test in this fixture.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        ClientFixture::SetUp();
    }
};

// The engine log goes to the standard output; the death tests read the
// standard error.
void logToStandardError()
{
    engine::addLogSink([](const std::string& line) {
        // Each line is wrapped in brackets and flushed at once, so output written just before the
        // process exits is not lost.
        std::fprintf(stderr, "[%s]", line.c_str());
        std::fflush(stderr);
    });
}

} // namespace

TEST_F(ClientDeathTest, ATextThrownByTheLoadEndsTheProcessWithMinusOneAfterTheShutdown)
{
    // The load throws a C string. The child must log it, still hold GlobalClient after
    // RunClientLoad returns, and then exit with 255, which is -1 as an exit status, rather than
    // reaching the exit(0).
    EXPECT_EXIT(
        {
            logToStandardError();
            makeClient();
            RunClientLoad([]() -> bool { throw "QT::Add"; });
            std::fprintf(stderr, "client %s;", GlobalClient ? "kept" : "gone");
            std::fflush(stderr);
            runMainThreadFunctions();
            std::exit(0);
        },
        ::testing::ExitedWithCode(255), "Client load failed: QT::Add.*client kept;");
}

TEST_F(ClientDeathTest, FatalErrorEnteredTwiceEndsAtOnceWithoutLoggingAgain)
{
    EXPECT_EXIT(
        {
            logToStandardError();
            std::atexit([] { FatalError("second"); });
            FatalError("first");
        },
        ::testing::ExitedWithCode(255), "^\\[\\*\\*\\*\\* ERROR \\*\\*\\*\\*\nfirst\n\\]$");
}

TEST_F(ClientDeathTest, ASheetThatFailsToLoadIsFatal)
{
    folder.write("textures/atlas/SpriteSheet.xml",
                 "<SpriteSheets enable=\"1\"><Sheet FilePlist=\"a.plist\" FileTexture=\"a.png\"/></SpriteSheets>");
    EXPECT_EXIT(
        {
            logToStandardError();
            makeClient();
            // Neither file is there: the sprite-frame cache fails the sheet at once.
            loadClient();
            std::exit(0);
        },
        ::testing::ExitedWithCode(255), "Failed to load textures");
}
