#include "tests/game/app/ClientProcess.h"

#include "tests/support/GLTestContext.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

using game::testing::ClientProcess;

// The client in a working folder of its own with the marker that skips the
// update, and its user data in another.
TEST(Client, ClosingTheWindowEndsTheProgramWithExitCodeZero)
{
    if (!game::testing::HasDisplay()) {
        if (engine::testing::GLTestContext::required())
            FAIL() << "no display";
        GTEST_SKIP() << "no display";
    }
    engine::testing::TempDir working;
    working.write(".skip-update", "");

    ClientProcess client;
    ASSERT_TRUE(client.start(KORVANT_CLIENT_PATH, {},
                             ClientProcess::environment({"XDG_DATA_HOME=" + working.path() + "data"}),
                             working.path()));
    ASSERT_TRUE(client.waitForWindow()) << "the client's window did not appear";
    client.requestClose();
    EXPECT_EQ(client.waitForExit(), 0);
}
