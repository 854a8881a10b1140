#include "tests/support/SampleGame.h"

#include "game/client/EntityMessages.h"
#include "game/client/MessageIds.h"
#include "game/client/RequestRecords.h"
#include "tests/support/ServerMessageScript.h"

#include <cstdlib>

namespace {

constexpr uint32_t kRobotSpeed = 100;
// The client finds its paths in a window of 61 by 61 cells: a target
// farther away is refused.
constexpr int kFarthestTarget = 61;

// The cell change of each direction code, as the layer grid counts them.
constexpr int kStepX[8] = {0, 1, 1, 1, 0, -1, -1, -1};
constexpr int kStepY[8] = {1, 1, 0, -1, -1, -1, 0, 1};

template <typename Record>
netkit::BitStream Written(const Record& record)
{
    netkit::BitStream stream;
    record.Write(stream);
    return stream;
}

netkit::BitStream StreamOf(const game::testing::MessageBytes& bytes)
{
    return netkit::BitStream(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

// The direction of the first step from one cell towards another: straight
// or diagonal, as far as both axes go.
uint8_t DirectionTowards(SampleGame::Cell from, SampleGame::Cell to)
{
    const int dx = (to.first > from.first) - (to.first < from.first);
    const int dy = (to.second > from.second) - (to.second < from.second);
    for (uint8_t direction = 0; direction < 8; ++direction) {
        if (kStepX[direction] == dx && kStepY[direction] == dy)
            return direction;
    }
    return 0;
}

} // namespace

SampleGame::SampleGame(GameTestServer& server)
    : _server(server)
    , _login(server)
{
    _login.loginResponse.kind = LoginResponse::kHeroList;
    _login.loginResponse.entries.push_back({kHeroName, "", 5, 0, "", ""});
    _login.heroResponse.kind = HeroResponse::kHeroReady;
    _login.heroResponse.worldName = "Sample";
    _login.heroResponse.SetStart(1000.0f, 1000.0f, 0);
    _newcomerResponse.kind = LoginResponse::kNoHero;
    _login.createdResponse = _login.heroResponse;
}

void SampleGame::Tell(const std::string& line)
{
    if (report)
        report(line);
}

void SampleGame::Step(const netkit::SystemAddress& client, uint8_t direction)
{
    Cell& cell = _cells[client.ToString()];
    cell.first = static_cast<uint16_t>(cell.first + kStepX[direction]);
    cell.second = static_cast<uint16_t>(cell.second + kStepY[direction]);
    RobotWalkMessage walk;
    walk.entityId = kRobot;
    walk.direction = direction;
    walk.speed = kRobotSpeed;
    _server.Send(Written(walk), client);
    ++steps;
    Tell("robot " + std::to_string(cell.first) + " " + std::to_string(cell.second));
}

void SampleGame::Confirm(const netkit::SystemAddress& client, Cell cell)
{
    MoveConfirmMessage confirm;
    confirm.cellX = cell.first;
    confirm.cellY = cell.second;
    _server.Send(Written(confirm), client);
}

void SampleGame::Play()
{
    _login.Play();

    // The account's answer, named by its login; the hero it has is Walker.
    _server.OnMessage(kMsgLoginRequest, [this](GameTestServer& server, const GameTestServer::Message& message) {
        LoginRequest request;
        message.Read(request);
        const bool newcomer = request.login == kNewLogin;
        LoginResponse response = newcomer ? _newcomerResponse : _login.loginResponse;
        response.text = request.login;
        if (!newcomer)
            _heroNames[message.client.ToString()] = kHeroName;
        server.Send(Written(response), message.client);
    });
    // A registered hero enters under the name it was given.
    _server.OnMessage(kMsgCreateHero, [this](GameTestServer& server, const GameTestServer::Message& message) {
        CreateHeroRequest request;
        if (!message.Read(request))
            return;
        _heroNames[message.client.ToString()] = request.heroName;
        HeroResponse response = _login.createdResponse;
        response.id = kMsgCreateHeroResponse;
        server.Send(Written(response), message.client);
    });

    // The hero's robot in the open and the hero in it, then "game entered".
    _server.OnMessage(kMsgGameEnter, [this](GameTestServer& server, const GameTestServer::Message& message) {
        using namespace game::testing;
        _cells[message.client.ToString()] = {kStartX, kStartY};
        NewPlace robotPlace;
        robotPlace.cellX = kStartX;
        robotPlace.cellY = kStartY;
        server.Send(StreamOf(Created(kRobot, kScout,
                                     [&](netkit::BitStream& out) { WriteRobotState(out, kRobotName, robotPlace); })),
                    message.client);
        NewPlace inRobot;
        inRobot.inWorld = false;
        inRobot.holderId = kRobot;
        HeroValues hero;
        const auto named = _heroNames.find(message.client.ToString());
        hero.name = named != _heroNames.end() ? named->second : kHeroName;
        server.Send(StreamOf(Created(kHero, kPilot, [&](netkit::BitStream& out) { WriteHeroState(out, inRobot, hero); })),
                    message.client);
        EnteredGameMessage entered;
        entered.heroId = kHero;
        netkit::BitStream out;
        entered.Write(out);
        GameSettings().WriteToStream(out, 1000, 2000);
        server.Send(out, message.client);
    });

    // A target cell (the Fast move type): the confirmation (115), then the
    // whole walk, one robot walk (104) per cell. Cell (0, 0) stops. One
    // step (the Precise move type): the step, then the confirmation the
    // client waits for before its next step.
    _server.OnMessage(kMsgRobotWalk, [this](GameTestServer&, const GameTestServer::Message& message) {
        RobotWalkRequest order;
        if (!message.Read(order))
            return;
        const auto known = _cells.find(message.client.ToString());
        if (known == _cells.end())
            return;
        if (order.direction == RobotWalkRequest::kToCell) {
            const Cell target{order.cellX, order.cellY};
            const Cell from = known->second;
            const bool far = std::abs(target.first - from.first) > kFarthestTarget
                             || std::abs(target.second - from.second) > kFarthestTarget;
            if (far && target != Cell{0, 0}) {
                _server.Send(Written(MoveRejectMessage()), message.client);
                return;
            }
            Confirm(message.client, target);
            orderedX = order.cellX;
            orderedY = order.cellY;
            if (target == Cell{0, 0})
                return;
            while (known->second != target)
                Step(message.client, DirectionTowards(known->second, target));
        } else if (order.direction < 8) {
            Step(message.client, order.direction);
            Confirm(message.client, known->second);
        }
    });

    // A chat line comes back from the player's robot on its channel.
    _server.OnMessage(ChatRequest::kId, [](GameTestServer& server, const GameTestServer::Message& message) {
        ChatRequest request;
        if (!message.Read(request))
            return;
        ChatLineMessage line;
        line.senderId = kRobot;
        line.line.kind = ChatMessage::kLine;
        line.line.channel = request.channel;
        line.line.text = request.text;
        server.Send(Written(line), message.client);
    });
}
