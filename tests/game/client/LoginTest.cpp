#include "game/client/Client.h"
#include "game/client/LoginMessages.h"
#include "game/client/LoginRequests.h"
#include "game/client/MessageIds.h"
#include "game/client/RequestSenders.h"
#include "game/screens/IntegritySystemStandIn.h"
#include "game/screens/MenuDataLoginStandIn.h"
#include "tests/game/client/LoopbackClient.h"
#include "tests/support/GameTestLogin.h"
#include "tests/support/ReadFile.h"
#include "tests/support/RecordingObserver.h"

#include "game/app/MachineId.h"
#include "game/app/ProcessArguments.h"
#include "game/app/Md5.h"
#include "game/client/BitStreamStrings.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

using game::testing::LoopbackClient;

namespace {

class Login : public LoopbackClient {
protected:
    void SetUp() override
    {
        LoopbackClient::SetUp();
        for (const char* file : {"World.xml", "Layer.mz", "Terrain.mz"})
            folder.write(std::string("worlds/test/") + file,
                         engine::testing::readFile(std::string(KORVANT_RESOURCES) + "worlds/Sample/" + file));
        // The load reads the configuration, login constant included; the
        // server stays the scripted one.
        ASSERT_TRUE(StartClientSession());
        aim(server.Port());
        GetLoginResponseSink() = [this](const LoginResponse& response) { shown = response; };

        login.loginResponse.kind = LoginResponse::kHeroList;
        login.loginResponse.text = "hi";
        login.loginResponse.entries.push_back({"Bob", "", 5, 0, "", ""});
        login.heroResponse.kind = HeroResponse::kHeroReady;
        login.heroResponse.worldName = "test";
        login.heroResponse.SetStart(100.0f, -200.0f, 7);
        login.Play();

        account.login = "player1";
        account.passwordDigest = Md5Hex("secret1");
    }
    void TearDown() override
    {
        GetLoginResponseSink() = nullptr;
        LoopbackClient::TearDown();
    }

    GameTestLogin login{server};
    LoginCredentials account;
    std::optional<LoginResponse> shown;
};

netkit::BitStream ChatLine(const char* text)
{
    netkit::BitStream stream;
    const uint8_t id = kMsgChatMessage;
    stream.WriteBits(&id, 8);
    BitStreamWriteCString(stream, text);
    return stream;
}

} // namespace

TEST_F(Login, FromConnectionToGameEnterOnLoopback)
{
    login.beforeLoginResponse.push_back(ChatLine("welcome"));
    ASSERT_TRUE(connect());
    ASSERT_TRUE(pumpUntil([&] { return client().serverText == "salt"; }));

    // The frame in which each message was reported done.
    int frame = 0;
    std::vector<std::pair<int, int>> processed;
    std::vector<std::string> events;
    game::testing::RecordingObserver watch(&client(), "client", events);
    watch.action = [&](int event) {
        if (event == 41)
            processed.push_back({static_cast<int>(watch.lastA), frame});
    };
    auto pumpFrames = [&](auto done) {
        return pumpUntil([&] {
            ++frame;
            return done();
        });
    };

    SendLoginRequest(account);
    EXPECT_EQ(client().receiveMode, 2);
    GameTestServer::Message request;
    ASSERT_TRUE(server.WaitForMessage(kMsgLoginRequest, &request));
    netkit::BitStream requestStream = request.Stream();
    requestStream.SetReadOffset(8);
    LoginRequest decoded;
    ASSERT_TRUE(decoded.Read(requestStream));
    EXPECT_EQ(decoded.versionByte, 1);
    EXPECT_EQ(decoded.versionNumber, 74);
    EXPECT_EQ(decoded.login, "player1");
    EXPECT_EQ(decoded.digest, "1d915844727d7e491b3574103a8df00a");
    // Sent with its terminating zero, which the text reader drops.
    EXPECT_EQ(decoded.machineId, GetMachineId().c_str());
    EXPECT_EQ(decoded.finalByte, 3);
    EXPECT_EQ(IntegritySystem::GetInstance()->digest, "00112233445566778899aabbccddeeff");

    // The chat line came first but waits behind the awaited answer.
    ASSERT_TRUE(pumpFrames([&] { return processed.size() >= 2; }));
    ASSERT_EQ(processed.size(), 2u);
    EXPECT_EQ(processed[0].first, kMsgLoginResponse);
    EXPECT_EQ(processed[1].first, kMsgChatMessage);
    EXPECT_GT(processed[1].second, processed[0].second);
    EXPECT_EQ(client().connectionState, 2);
    ASSERT_TRUE(shown);
    ASSERT_EQ(shown->entries.size(), 1u);

    // The login screen plays the hero, then enters the world it names.
    SendLoginHero(shown->entries[0]);
    EXPECT_EQ(client().awaitedId, kMsgHeroResponse);
    ASSERT_TRUE(pumpFrames([&] { return client().connectionState == 3; }));
    EXPECT_EQ(client().interface.loginResponseKinds, (std::vector<uint8_t>{13}));
    ASSERT_TRUE(ResetGameView(0));
    EXPECT_EQ(client().worldManager.GetCurrentWorldName(), "test");
    SendGameEnter();
    EXPECT_TRUE(server.WaitForMessage(kMsgGameEnter));

    GameTestServer::Message hero;
    ASSERT_TRUE(server.WaitForMessage(kMsgLoginHero, &hero));
    EXPECT_EQ(hero.bytes, (std::vector<uint8_t>{0x96, 0x80, 0x00, 0x00, 0x00, 0x14}));
}

TEST_F(Login, AHeroCreatedReadyPreparesTheWorldAsAChosenOne)
{
    login.createdResponse = login.heroResponse;
    ASSERT_TRUE(connect());
    client().connectionState = 2;
    account.heroChoice = 2;
    SendCreateHero(account, "Zed", true);
    GameTestServer::Message created;
    ASSERT_TRUE(server.WaitForMessage(kMsgCreateHero, &created));
    netkit::BitStream stream = created.Stream();
    stream.SetReadOffset(8);
    CreateHeroRequest request;
    ASSERT_TRUE(request.Read(stream));
    EXPECT_EQ(request.heroName, "Zed");
    EXPECT_EQ(request.choice, 2);
    EXPECT_EQ(request.passwordDigest, account.passwordDigest);
    EXPECT_EQ(request.login, "player1");
    EXPECT_TRUE(request.flag);

    ASSERT_TRUE(pumpUntil([&] { return client().connectionState == 3; }));
    EXPECT_EQ(client().interface.worldName, "test");
}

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
    if (Logs().find("Connection request accepted.") == std::string::npos)
        GTEST_SKIP() << "the log switch was decided before this test set it";
    SendLoginRequest(account);
    ASSERT_TRUE(pumpUntil([&] { return client().connectionState == 2; }));
    SendLoginHero(shown->entries[0]);
    ASSERT_TRUE(pumpUntil([&] { return client().connectionState == 3; }));
    client().Disconnect();

    const std::string logs = Logs();
    EXPECT_FALSE(logs.empty());
    EXPECT_EQ(logs.find("00112233445566778899aabbccddeeff"), std::string::npos);
    EXPECT_EQ(logs.find(account.passwordDigest), std::string::npos);
    EXPECT_EQ(logs.find("1d915844727d7e491b3574103a8df00a"), std::string::npos);
}
