/*
 * Plays the login end to end against the scripted server on loopback: connect, login request, hero
 * choice, game enter, then the entity messages the server sends after the game enter. The tests
 * check what the server decoded from each request, the order in which the client reported messages
 * done, and connection states 1 to 4. LoginIntoTheWorld scripts the server's answers to the game
 * enter and plays the login the way the login screen does. The movement tests then pump frames of
 * receive, dispatch, tracked-object update and world tick, and check where the robot steps.
 */
#include "game/client/Client.h"
#include "game/client/EntityMessages.h"
#include "game/client/LoginMessages.h"
#include "game/client/LoginRequests.h"
#include "game/client/MessageIds.h"
#include "game/client/RequestSenders.h"
#include "game/model/Object.h"
#include "game/model/Person.h"
#include "game/client/IntegritySystem.h"
#include "game/screens/LoginScreen.h"
#include "game/screens/MenuDataLogin.h"
#include "game/ui/DialogEvents.h"
#include "game/client/Interface.h"
#include "game/model/LayerGrid.h"
#include "game/world/World.h"
#include "tests/game/client/LoginFixture.h"
#include "tests/game/client/ServerUpdateFixture.h"
#include "tests/support/GameTestLogin.h"
#include "tests/support/ReadFile.h"
#include "tests/support/RecordingObserver.h"

#include "game/base/MachineId.h"
#include "game/base/ProcessArguments.h"
#include "game/base/Md5.h"
#include "game/base/BitStreamStrings.h"

#include <gtest/gtest.h>

#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

using game::testing::Login;

namespace {

// A chat message as the server sends it: the id byte, then the text as a terminated C string.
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
    // Queued so that the server sends it before the login answer, to show that the awaited answer
    // is handled first.
    login.beforeLoginResponse.push_back(ChatLine("welcome"));
    ASSERT_TRUE(connect());
    // The digest in the login request is salted with this text, so it must have arrived before the
    // request is sent.
    ASSERT_TRUE(pumpUntil([&] { return client().serverText == "salt"; }));

    // The frame in which each message was reported done.
    int frame = 0;
    // Pairs of (message id, frame number).
    std::vector<std::pair<int, int>> processed;
    std::vector<std::string> events;
    game::testing::RecordingObserver watch(&client(), "client", events);
    // For observer event 41 the observer's lastA is recorded as the message id, together with the
    // current frame.
    watch.action = [&](int event) {
        if (event == 41)
            processed.push_back({static_cast<int>(watch.lastA), frame});
    };
    // Counts one frame per check of the condition, so frame numbers order the processed messages.
    auto pumpFrames = [&](auto done) {
        return pumpUntil([&] {
            ++frame;
            return done();
        });
    };

    SendLoginRequest(account);
    // Sending the login request switches receiveMode to 2 at once.
    EXPECT_EQ(client().receiveMode, 2);
    LoginRequest decoded;
    ASSERT_TRUE(server.WaitForRequest(decoded));
    EXPECT_EQ(decoded.versionByte, 1);
    EXPECT_EQ(decoded.versionNumber, 74);
    EXPECT_EQ(decoded.login, "player1");
    // The same salted digest MakeAccountDigest gives for "salt".
    EXPECT_EQ(decoded.digest, "1d915844727d7e491b3574103a8df00a");
    // Sent with its terminating zero, which the text reader drops.
    EXPECT_EQ(decoded.machineId, GetMachineId().c_str());
    EXPECT_EQ(decoded.finalByte, 3);
    // The integrity system holds the constant that the digest test mixes in.
    EXPECT_EQ(IntegritySystem::GetInstance()->digest, "00112233445566778899aabbccddeeff");

    // The chat line came first but waits behind the awaited answer.
    ASSERT_TRUE(pumpFrames([&] { return processed.size() >= 2; }));
    ASSERT_EQ(processed.size(), 2u);
    EXPECT_EQ(processed[0].first, kMsgLoginResponse);
    EXPECT_EQ(processed[1].first, kMsgChatMessage);
    // A later frame for the chat line shows it was held back rather than handled as it came in.
    EXPECT_GT(processed[1].second, processed[0].second);
    EXPECT_EQ(client().connectionState, 2);
    ASSERT_EQ(shown().entries.size(), 1u);

    // The login screen plays the hero, then enters the world it names.
    SendLoginHero(shown().entries[0]);
    EXPECT_EQ(client().awaitedId, kMsgHeroResponse);
    ASSERT_TRUE(pumpFrames([&] { return client().connectionState == 3; }));
    EXPECT_TRUE(DlgWrk::MenuDataLoginInstance->heroReady);
    EXPECT_EQ(DlgWrk::MenuDataLoginInstance->shownKeys.back(), "LGN_RSP_LOGIN_OK");
    // ResetGameView must succeed before the world the answer named becomes current.
    ASSERT_TRUE(ResetGameView(0));
    EXPECT_EQ(client().worldManager.GetCurrentWorldName(), "test");
    SendGameEnter();
    EXPECT_TRUE(server.WaitForMessage(kMsgGameEnter));

    GameTestServer::Message hero;
    ASSERT_TRUE(server.WaitForMessage(kMsgLoginHero, &hero));
    // The server recorded the hero request sent earlier; its bytes are pinned exactly.
    EXPECT_EQ(hero.bytes, (std::vector<uint8_t>{0x96, 0x80, 0x00, 0x00, 0x00, 0x14}));
}

TEST_F(Login, AHeroCreatedReadyPreparesTheWorldAsAChosenOne)
{
    // The create answer is the same hero-ready answer, so creating a hero leads into the world
    // too.
    login.createdResponse = login.heroResponse;
    ASSERT_TRUE(connect());
    // State 2 is forced, skipping the login answer.
    client().connectionState = 2;
    account.heroChoice = 2;
    SendCreateHero(account, "Zed", true);
    CreateHeroRequest request;
    ASSERT_TRUE(server.WaitForRequest(request));
    EXPECT_EQ(request.heroName, "Zed");
    EXPECT_EQ(request.choice, 2);
    // The create request carries the account's stored password digest as it stands, not the salted
    // one.
    EXPECT_EQ(request.passwordDigest, account.passwordDigest);
    EXPECT_EQ(request.login, "player1");
    EXPECT_TRUE(request.flag);

    ASSERT_TRUE(pumpUntil([&] { return client().connectionState == 3; }));
    EXPECT_EQ(client().interface.worldName, "test");
}

namespace {

using game::testing::NewPlace;
using Cell = std::pair<uint16_t, uint16_t>;

// The login carried on into the world: the prototypes the scripted entities
// name, and the server's answer to the game enter.
class LoginIntoTheWorld : public Login {
protected:
    static constexpr uint32_t kRobot = 7;
    static constexpr uint32_t kHero = 1007;
    static constexpr uint32_t kTown = 60;

    // The sample files are copied before the base SetUp, which may already read them.
    void SetUp() override
    {
        copySamples({"worlds/EntityPrototypes.bin", "worlds/Nations.xml"});
        Login::SetUp();
    }

    // No read offset is set: these streams are queued whole, id byte included.
    static netkit::BitStream Stream(const game::testing::MessageBytes& bytes)
    {
        return netkit::BitStream(bytes.data(), static_cast<uint32_t>(bytes.size()));
    }
    // Queues the record after the game enter, behind whatever ScriptTheWorld queued first, so call
    // order is send order.
    template <typename Record>
    void Answer(const Record& record)
    {
        netkit::BitStream out;
        record.Write(out);
        login.afterGameEnter.push_back(out);
    }

    // The player's robot, standing in the open at the cell or in the town,
    // with the hero in it; then the game entered.
    void ScriptTheWorld(std::optional<Cell> cell)
    {
        // With a cell the robot stands in the world there. Without one, a town at cell (4, 4) is
        // created first and the robot is placed inside it, held by the town's id.
        NewPlace robotPlace;
        if (cell) {
            robotPlace.cellX = cell->first;
            robotPlace.cellY = cell->second;
        } else {
            NewPlace open;
            open.cellX = 4;
            open.cellY = 4;
            login.afterGameEnter.push_back(Stream(game::testing::Created(
                kTown, game::testing::kTown,
                [&](netkit::BitStream& out) { game::testing::WriteLocationState(out, "Town", open); })));
            robotPlace.inWorld = false;
            robotPlace.holderId = kTown;
        }
        login.afterGameEnter.push_back(Stream(game::testing::Created(
            kRobot, game::testing::kScout,
            [&](netkit::BitStream& out) { game::testing::WriteRobotState(out, "Scout", robotPlace); })));
        // The hero is held inside the robot, not placed in the world.
        NewPlace inRobot;
        inRobot.inWorld = false;
        inRobot.holderId = kRobot;
        login.afterGameEnter.push_back(Stream(game::testing::Created(
            kHero, game::testing::kPilot,
            [&](netkit::BitStream& out) { game::testing::WriteHeroState(out, inRobot, 1000); })));
        // The entered-game record names the hero, and the game settings follow it in the same
        // message.
        EnteredGameMessage entered;
        entered.heroId = kHero;
        netkit::BitStream out;
        entered.Write(out);
        GameSettings().WriteToStream(out, 1000, 2000);
        login.afterGameEnter.push_back(out);
    }

    // The login as the login screen plays it, up to the game enter.
    bool EnterTheGame()
    {
        // Returns false at the first step that fails; the entries check keeps the list from being
        // indexed when empty.
        if (!connect())
            return false;
        SendLoginRequest(account);
        if (!pumpUntil([&] { return client().connectionState == 2; }) || shown().entries.empty())
            return false;
        SendLoginHero(shown().entries[0]);
        if (!pumpUntil([&] { return client().connectionState == 3; }) || !ResetGameView(0))
            return false;
        SendGameEnter();
        return true;
    }
};

} // namespace

TEST_F(LoginIntoTheWorld, TheGameEnteredPutsThePlayersRobotInTheWorldAndItsStepsFollowOneArrivalAtATime)
{
    // The world is scripted before the walks so the robot exists when they arrive.
    ScriptTheWorld(Cell{12, 8});
    for (uint8_t direction : {2, 2, 0})
        Answer(game::testing::Walk(kRobot, direction));
    ASSERT_TRUE(EnterTheGame());

    // State 4 follows the entered-game message.
    ASSERT_TRUE(pumpUntil([&] { return client().connectionState == 4; }));
    Entity* robot = client().worldManager.FindEntityById(kRobot);
    ASSERT_NE(robot, nullptr);
    ASSERT_TRUE(robot->IsRobot());
    EXPECT_EQ(robot->GetWorld(), client().worldManager.GetCurrentWorld());
    EXPECT_EQ(client().interface.heroServerId, static_cast<int32_t>(kHero));
    EXPECT_EQ(client().interface.GetRobot(), robot);
    // In the open the world stays in view.
    EXPECT_EQ(client().interface.viewMode, Interface::kViewWorld);

    // A step starts only when the robot has arrived from the one before:
    // each new target is seen from the cell the last one led to.
    const LayerGrid& grid = client().worldManager.GetCurrentWorld()->GetLayerGrid();
    // A robot is a Person here, which gives access to its position and action.
    const auto& person = static_cast<const Person&>(*robot);
    // Maps the robot's current position to the grid cell it stands on.
    auto standing = [&] {
        uint16_t x = 0;
        uint16_t y = 0;
        grid.WorldToCell(engine::Vec2(person.GetPosition().x, person.GetPosition().y), x, y);
        return Cell{x, y};
    };
    std::vector<std::pair<Cell, Cell>> steps; // (from, to)
    // Each frame records a step only when the robot moves toward a target it was not moving to
    // before, paired with the cell it stands on then, so one move spread over many frames counts
    // once.
    auto frame = [&] {
        client().ReceivePackets();
        client().DispatchPackets();
        if (person.GetAction().kind == PersonAction::kMove) {
            const Cell target = game::testing::TargetCell(grid, person);
            if (steps.empty() || steps.back().second != target)
                steps.push_back({standing(), target});
        }
        // The client's tick.
        client().interface.UpdateTrackedObjects();
        client().worldManager.Tick();
    };
    ASSERT_TRUE(engine::testing::waitFor(
        [&] { return steps.size() >= 3 && person.GetAction().kind != PersonAction::kMove; }, frame));
    // From (12, 8), directions 2, 2, 0 give +x, +x, then +y, and each step starts from the cell
    // the one before reached.
    EXPECT_EQ(steps, (std::vector<std::pair<Cell, Cell>>{{{12, 8}, {13, 8}}, {{13, 8}, {14, 8}}, {{14, 8}, {14, 9}}}));
    EXPECT_EQ(standing(), (Cell{14, 9}));
    // Every queued message was dispatched.
    EXPECT_TRUE(client().receiveQueue.empty());
}

TEST_F(LoginIntoTheWorld, TheGameEnteredWithTheRobotInATownShowsTheTown)
{
    ScriptTheWorld(std::nullopt);
    ASSERT_TRUE(EnterTheGame());

    ASSERT_TRUE(pumpUntil([&] { return client().connectionState == 4; }));
    Entity* robot = client().worldManager.FindEntityById(kRobot);
    ASSERT_NE(robot, nullptr);
    // Held by the town, the robot is contained, and the view switches to the location.
    EXPECT_TRUE(robot->IsContained());
    EXPECT_EQ(client().interface.GetRobot(), robot);
    EXPECT_EQ(client().interface.viewMode, Interface::kViewLocation);
}

TEST_F(LoginIntoTheWorld, AClickOnTheGroundReachesTheServerAsAMoveAndTheServerWalksTheRobot)
{
    // The server confirms a walk to a cell and walks the robot there, x
    // first, from where it stands.
    std::vector<RobotWalkRequest> orders;
    // The handler runs on the server's thread, so orders is read and written only under this
    // mutex.
    std::mutex ordersMutex;
    server.OnMessage(kMsgRobotWalk, [&](GameTestServer& host, const GameTestServer::Message& message) {
        RobotWalkRequest order;
        // Unreadable orders and walks of any other direction get no reply.
        if (!message.Read(order) || order.direction != RobotWalkRequest::kToCell)
            return;
        {
            std::lock_guard<std::mutex> lock(ordersMutex);
            orders.push_back(order);
        }
        MoveConfirmMessage confirm;
        confirm.cellX = order.cellX;
        confirm.cellY = order.cellY;
        netkit::BitStream out;
        confirm.Write(out);
        host.Send(out, message.client);
        // One direction-2 walk per cell from x 12 up to the target's x: three for cell 15. This
        // assumes the robot starts at x 12 on the target's row.
        for (uint16_t x = 12; x < order.cellX; ++x) {
            netkit::BitStream step;
            game::testing::Walk(kRobot, 2).Write(step);
            host.Send(step, message.client);
        }
    });
    ScriptTheWorld(Cell{12, 8});
    ASSERT_TRUE(EnterTheGame());
    ASSERT_TRUE(pumpUntil([&] { return client().connectionState == 4; }));
    Entity* robot = client().worldManager.FindEntityById(kRobot);
    ASSERT_NE(robot, nullptr);
    World& world = *client().worldManager.GetCurrentWorld();
    const LayerGrid& grid = world.GetLayerGrid();

    // The camera looks down at the middle of cell (15, 8); the pointer
    // clicks the window's centre.
    Interface& view = client().interface;
    view.speedMoveType = 1;
    // With an 800 by 600 window, (400, 300) is its centre, which the camera below aims at cell
    // (15, 8).
    client().screenWidth = 800;
    client().screenHeight = 600;
    client().dialogManager.pointerWindowPosition = engine::Vec2(400.0f, 300.0f);
    float x = 0.0f;
    float y = 0.0f;
    // World coordinates of cell (15, 8), used as the camera's aim.
    grid.CellToWorld(15, 8, x, y);
    const float ground = world.GetTerrain().GetHeight(x, y);
    view.camera.eye[0] = x;
    // Rays meet the terrain only from inside its height band (1000 here).
    view.camera.eye[1] = y - 500.0f;
    view.camera.eye[2] = ground + 600.0f;
    const float target[3] = {x, y, ground};
    view.camera.LookAt(target);
    PointerEvent pointer;
    // A press then a release on the ground makes the click.
    ASSERT_TRUE(view.OnWorldMouse(kEventLeftDown, &pointer));
    ASSERT_TRUE(view.OnWorldMouse(kEventLeftUp, &pointer));
    // The client now waits for the server's answer to one walk order.
    EXPECT_EQ(view.walkAnswerPending, 1);

    // The reply runs on the server's thread after the message is recorded.
    ASSERT_TRUE(engine::testing::waitFor(
        [&] {
            std::lock_guard<std::mutex> lock(ordersMutex);
            return !orders.empty();
        },
        [] { std::this_thread::yield(); }));
    {
        std::lock_guard<std::mutex> lock(ordersMutex);
        ASSERT_EQ(orders.size(), 1u);
        EXPECT_EQ(orders[0].cellX, 15);
        EXPECT_EQ(orders[0].cellY, 8);
    }
    const auto& person = static_cast<const Person&>(*robot);
    auto standing = [&] {
        uint16_t cx = 0;
        uint16_t cy = 0;
        grid.WorldToCell(engine::Vec2(person.GetPosition().x, person.GetPosition().y), cx, cy);
        return Cell{cx, cy};
    };
    // Frames run until the robot stands on (15, 8) and has stopped moving.
    ASSERT_TRUE(engine::testing::waitFor(
        [&] { return standing() == Cell{15, 8} && person.GetAction().kind != PersonAction::kMove; },
        [&] {
            client().ReceivePackets();
            client().DispatchPackets();
            client().interface.UpdateTrackedObjects();
            client().worldManager.Tick();
        }));
    // The confirmation made the cell the route's target and answered the
    // order; the robot stands on it now.
    EXPECT_EQ(view.walkAnswerPending, 0);
    EXPECT_TRUE(view.IsAtRouteTarget());
}
