#include "tests/support/SampleGame.h"

#include "game/client/EntityMessages.h"
#include "game/client/MessageIds.h"
#include "game/client/RequestRecords.h"
#include "game/world/GridPath.h"
#include "tests/support/ServerMessageScript.h"

#include <vector>

namespace {

constexpr uint32_t kRobotSpeed = 100;
constexpr const char* kWorldGrid = "worlds/Sample/Layer.mz";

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

// The direction code of a step to a neighbouring cell.
uint8_t DirectionOf(int dx, int dy)
{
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

bool SampleGame::Walkable(int x, int y) const
{
    if (x < 0 || y < 0 || static_cast<uint32_t>(x) >= _grid.GetCellsX() || static_cast<uint32_t>(y) >= _grid.GetCellsY())
        return false;
    const uint32_t word = _grid.GetCells()[static_cast<size_t>(x) + static_cast<size_t>(y) * _grid.GetCellsX()];
    constexpr uint32_t kPassable = LayerGrid::kGround | LayerGrid::kFree;
    return (word & kPassable) == kPassable;
}

// The client's own search, so that the robot walks the path the client's
// route markers show.
std::vector<SampleGame::Cell> SampleGame::FindWalk(Cell from, Cell to) const
{
    std::vector<GridCell> back;
    FindGridPath(_grid, {from.first, from.second}, {to.first, to.second}, back);
    std::vector<Cell> path;
    path.reserve(back.size());
    for (auto cell = back.rbegin(); cell != back.rend(); ++cell)
        path.emplace_back(static_cast<uint16_t>(cell->x), static_cast<uint16_t>(cell->y));
    return path;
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
    // The world's walk grid, as the client loads it: the server walks the
    // robot only where the client would.
    if (!_grid.Load(kWorldGrid))
        Tell(std::string("no walk grid in ") + kWorldGrid);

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
        const auto named = _heroNames.find(message.client.ToString());
        const std::string heroName = named != _heroNames.end() ? named->second : kHeroName;
        NewPlace robotPlace;
        robotPlace.cellX = kStartX;
        robotPlace.cellY = kStartY;
        server.Send(StreamOf(Created(kRobot, kScout,
                                     [&](netkit::BitStream& out) { WriteRobotState(out, heroName, robotPlace); })),
                    message.client);
        NewPlace inRobot;
        inRobot.inWorld = false;
        inRobot.holderId = kRobot;
        HeroValues hero;
        hero.name = heroName;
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
    // walk along the client's path, one robot walk (104) per cell; a cell
    // the client would find no path to is refused (116). Cell (0, 0) stops.
    // One step (the Precise move type): the step, then the confirmation the
    // client waits for before its next step; a step onto a cell that cannot
    // be walked is refused.
    _server.OnMessage(kMsgRobotWalk, [this](GameTestServer&, const GameTestServer::Message& message) {
        RobotWalkRequest order;
        if (!message.Read(order))
            return;
        const auto known = _cells.find(message.client.ToString());
        if (known == _cells.end())
            return;
        if (order.direction == RobotWalkRequest::kToCell) {
            const Cell target{order.cellX, order.cellY};
            const std::vector<Cell> path = target == Cell{0, 0} ? std::vector<Cell>() : FindWalk(known->second, target);
            if (target != Cell{0, 0} && path.empty()) {
                _server.Send(Written(MoveRejectMessage()), message.client);
                Tell("refused " + std::to_string(target.first) + " " + std::to_string(target.second));
                return;
            }
            Confirm(message.client, target);
            orderedX = order.cellX;
            orderedY = order.cellY;
            for (const Cell& next : path)
                Step(message.client, DirectionOf(next.first - known->second.first, next.second - known->second.second));
        } else if (order.direction < 8) {
            const Cell& at = known->second;
            if (!Walkable(at.first + kStepX[order.direction], at.second + kStepY[order.direction])) {
                _server.Send(Written(MoveRejectMessage()), message.client);
                Tell("refused step " + std::to_string(order.direction));
                return;
            }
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
