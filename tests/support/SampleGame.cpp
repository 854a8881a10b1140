#include "tests/support/SampleGame.h"

#include "game/client/EntityMessages.h"
#include "game/client/MessageIds.h"
#include "game/client/RequestRecords.h"
#include "tests/support/ServerMessageScript.h"

#include <cstdlib>
#include <deque>
#include <vector>

namespace {

constexpr uint32_t kRobotSpeed = 100;
// The client finds its paths in a window of 61 by 61 cells round the
// robot: a target farther away is refused.
constexpr int kWindowReach = 30;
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

// The client's search: breadth first over walkable cells in the window
// round the robot, neighbours taken in its order, the way back through the
// nearest neighbour in its order, so that the robot walks the path the
// client's route markers show.
std::vector<SampleGame::Cell> SampleGame::FindWalk(Cell from, Cell to) const
{
    constexpr int kSide = 2 * kWindowReach + 1;
    const int dx = to.first - from.first;
    const int dy = to.second - from.second;
    if (std::abs(dx) > kWindowReach || std::abs(dy) > kWindowReach || !Walkable(to.first, to.second))
        return {};
    std::vector<int> distance(kSide * kSide, 0);
    const auto slot = [&distance](int wx, int wy) -> int& { return distance[static_cast<size_t>(wx + wy * kSide)]; };
    const int baseX = from.first - kWindowReach;
    const int baseY = from.second - kWindowReach;
    struct Entry {
        int x;
        int y;
        int distance;
    };
    constexpr int kExpandX[8] = {1, 1, 0, -1, -1, -1, 0, 1};
    constexpr int kExpandY[8] = {0, 1, 1, 1, 0, -1, -1, -1};
    std::deque<Entry> queue{{kWindowReach, kWindowReach, 1}};
    bool reached = false;
    while (!queue.empty() && !reached) {
        const Entry entry = queue.front();
        queue.pop_front();
        const bool start = entry.x == kWindowReach && entry.y == kWindowReach;
        if (slot(entry.x, entry.y) != 0 || (!start && !Walkable(baseX + entry.x, baseY + entry.y)))
            continue;
        slot(entry.x, entry.y) = entry.distance;
        reached = entry.x == kWindowReach + dx && entry.y == kWindowReach + dy;
        for (int i = 0; i < 8 && !reached; ++i) {
            const int nx = entry.x + kExpandX[i];
            const int ny = entry.y + kExpandY[i];
            if (nx >= 0 && ny >= 0 && nx < kSide && ny < kSide && slot(nx, ny) == 0)
                queue.push_back({nx, ny, entry.distance + 1});
        }
    }
    if (!reached)
        return {};
    constexpr int kBackX[8] = {1, 0, -1, 0, 1, -1, -1, 1};
    constexpr int kBackY[8] = {0, 1, 0, -1, 1, 1, -1, -1};
    std::vector<Cell> path;
    int x = kWindowReach + dx;
    int y = kWindowReach + dy;
    while (slot(x, y) > 1) {
        path.insert(path.begin(), Cell(static_cast<uint16_t>(baseX + x), static_cast<uint16_t>(baseY + y)));
        int bestX = x;
        int bestY = y;
        for (int i = 0; i < 8; ++i) {
            const int nx = x + kBackX[i];
            const int ny = y + kBackY[i];
            if (nx >= 0 && ny >= 0 && nx < kSide && ny < kSide && slot(nx, ny) != 0
                && slot(nx, ny) < slot(bestX, bestY)) {
                bestX = nx;
                bestY = ny;
            }
        }
        x = bestX;
        y = bestY;
    }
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
