#pragma once

#include "game/model/LayerGrid.h"
#include "tests/support/GameTestLogin.h"
#include "tests/support/GameTestServer.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

// The sample world's game played on a GameTestServer: one account with one
// hero and one without, whose new hero enters as the other account's does,
// the hero's robot standing in the open under the hero's name, walks
// answered in both move types over the world's walk grid, as the client
// finds its paths, and chat lines said back on their channel. The
// main-road tests play against it in process; korvant-sample-server runs it
// as a program.
class SampleGame {
public:
    static constexpr const char* kLogin = "player1";
    static constexpr const char* kPassword = "secret1";
    // The hero's name, which its robot carries too: the label over the
    // robot and the hero panel show the robot's name. The robot is a
    // Hawk (its prototype), a scout (its class): the robot panel names
    // both.
    static constexpr const char* kHeroName = "Walker";
    // The account that has no hero yet: it registers one, any name the
    // client lets through, and enters the game with it.
    static constexpr const char* kNewLogin = "newcomer";
    static constexpr uint32_t kRobot = 7;
    static constexpr uint32_t kHero = 1007;
    static constexpr uint16_t kStartX = 12;
    static constexpr uint16_t kStartY = 8;

    using Cell = std::pair<uint16_t, uint16_t>;

    explicit SampleGame(GameTestServer& server);

    // Sets the replies and reads the sample world's walk grid (through the
    // file search paths). Any login and password are taken (the ones above
    // are what the README offers); every login but kNewLogin has the hero,
    // and the greeting names the account by its login.
    void Play();

    // Told, on the server's thread, what each request did; for a program
    // that reports it.
    std::function<void(const std::string& line)> report;

    // The last cell a walk order asked for (-1 before any), and how many
    // steps the robot has taken, over all clients.
    std::atomic<int> orderedX{-1};
    std::atomic<int> orderedY{-1};
    std::atomic<int> steps{0};

private:
    void Tell(const std::string& line);
    bool Walkable(int x, int y) const;
    // The cells of the walk from one cell to another, the target last;
    // empty when the client would find no path.
    std::vector<Cell> FindWalk(Cell from, Cell to) const;
    // One step of the client's robot in the direction (0 to 7): the robot
    // walk (104) the client shows.
    void Step(const netkit::SystemAddress& client, uint8_t direction);
    void Confirm(const netkit::SystemAddress& client, Cell cell);

    GameTestServer& _server;
    GameTestLogin _login;
    // Read before the server starts, then only read.
    LayerGrid _grid;
    LoginResponse _newcomerResponse;
    // Each client's hero, by "address:port": the account's or the one it
    // registered; touched on the server's thread only.
    std::map<std::string, std::string> _heroNames;
    // Each client's robot, by "address:port"; touched on the server's
    // thread only.
    std::map<std::string, Cell> _cells;
};
