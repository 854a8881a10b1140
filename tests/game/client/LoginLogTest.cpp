// The login with "-log" on the command line. The file logs are switched on
// or off once per process, at the first record, so the test has a program
// of its own: it then runs first in its process however the tests are run.

#include "game/base/ProcessArguments.h"
#include "tests/game/client/LoginFixture.h"

#include "engine/platform/FileUtils.h"

#include <gtest/gtest.h>

#include <string>

using game::testing::Login;

namespace {

// The same with "-log" on the command line, set before anything logs: the
// log switch is decided at the first record of the process.
class LoginWithLog : public Login {
protected:
    void SetUp() override
    {
        static char program[] = "korvant";
        static char logSwitch[] = "-log";
        static char* arguments[] = {program, logSwitch, nullptr};
        SetProcessArguments(2, arguments);
        Login::SetUp();
        folder.write("logs/.keep", "");
    }
    std::string Logs() const
    {
        std::string text;
        for (const char* file : {"logs/clientlog.txt", "logs/client_raknet.txt"}) {
            const std::string path = folder.path() + file;
            if (engine::FileUtils::getInstance()->isFileExist(path))
                text += engine::testing::readFile(path);
        }
        return text;
    }
};

} // namespace

TEST_F(LoginWithLog, NoSecretOfTheLoginReachesTheLogFiles)
{
    ASSERT_TRUE(connect());
    ASSERT_TRUE(pumpUntil([&] { return client().serverText == "salt"; }));
    ASSERT_NE(Logs().find("Connection request accepted."), std::string::npos) << "the file logs are off";
    SendLoginRequest(account);
    ASSERT_TRUE(pumpUntil([&] { return client().connectionState == 2; }));
    SendLoginHero(shown().entries[0]);
    ASSERT_TRUE(pumpUntil([&] { return client().connectionState == 3; }));
    client().Disconnect();

    const std::string logs = Logs();
    EXPECT_FALSE(logs.empty());
    EXPECT_EQ(logs.find("00112233445566778899aabbccddeeff"), std::string::npos);
    EXPECT_EQ(logs.find(account.passwordDigest), std::string::npos);
    EXPECT_EQ(logs.find("1d915844727d7e491b3574103a8df00a"), std::string::npos);
}

