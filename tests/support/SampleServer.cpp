// korvant-sample-server: the tests' game server as a program of its own, for
// `make run` and the tests that drive the real client. It plays the sample
// game (tests/support/SampleGame.h) on 127.0.0.1 and prints one line for
// every request it receives, flushed at once:
//   listening 127.0.0.1:<port>
//   connected <client>, login <name>, hero <id>, create hero <name>, game enter,
//   walk to <x> <y>, walk step <direction>, robot <x> <y>, refused <x> <y>,
//   refused step <direction>, chat <channel> <text>, disconnected <client>,
//   message <id>; and "not recorded <count>" for requests that came faster
//   than it printed them and were not kept.
// It stops on SIGINT or SIGTERM, closing every client politely.

#include "game/client/ClientConfig.h"
#include "game/client/EntityMessages.h"
#include "game/client/LoginMessages.h"
#include "game/client/MessageIds.h"
#include "game/client/RequestRecords.h"
#include "tests/support/GameTestServer.h"
#include "tests/support/SampleGame.h"

#include "engine/platform/FileUtils.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

namespace {

// Messages the record keeps for printing: far more than arrive between two
// looks at it, and, however large each is, no more than 4 MiB of them (twice
// both before the oldest go).
constexpr size_t kRecordKept = 16384;
constexpr size_t kRecordBytes = 4 * 1024 * 1024;

std::atomic<bool> g_stop{false};

void OnSignal(int)
{
    g_stop = true;
}

std::mutex g_printing;

void Print(const std::string& line)
{
    std::lock_guard<std::mutex> lock(g_printing);
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Received text is printed with its control characters as '?', so that one
// request stays one line.
std::string Printable(std::string text)
{
    for (char& c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '?';
    }
    return text;
}

std::string Describe(const GameTestServer::Message& message)
{
    switch (message.Id()) {
    case kMsgNewIncomingConnection:
        return "connected " + message.client.ToString();
    case kMsgDisconnectionNotification:
    case kMsgConnectionLost:
        return "disconnected " + message.client.ToString();
    case kMsgLoginRequest: {
        LoginRequest request;
        return message.Read(request) ? "login " + Printable(request.login) : "login unreadable";
    }
    case kMsgLoginHero: {
        LoginHeroRequest request;
        return message.Read(request) ? "hero " + std::to_string(request.id) : "hero unreadable";
    }
    case kMsgCreateHero: {
        CreateHeroRequest request;
        return message.Read(request) ? "create hero " + Printable(request.heroName) : "create hero unreadable";
    }
    case kMsgGameEnter:
        return "game enter";
    case kMsgRobotWalk: {
        RobotWalkRequest order;
        if (!message.Read(order))
            return "walk unreadable";
        if (order.direction == RobotWalkRequest::kToCell)
            return "walk to " + std::to_string(order.cellX) + " " + std::to_string(order.cellY);
        return "walk step " + std::to_string(order.direction);
    }
    case ChatRequest::kId: {
        ChatRequest request;
        if (!message.Read(request))
            return "chat unreadable";
        return "chat " + std::to_string(request.channel) + " " + Printable(request.text);
    }
    default:
        return "message " + std::to_string(message.Id());
    }
}

int Usage()
{
    std::fprintf(stderr, "usage: korvant-sample-server [--resources <folder with ClientConfig.xml>] [--port <port>]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    std::string resources = "resources/";
    long port = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--resources" && i + 1 < argc) {
            resources = argv[++i];
            if (resources.empty() || resources.back() != '/')
                resources += '/';
        } else if (argument == "--port" && i + 1 < argc) {
            char* end = nullptr;
            port = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || port < 0 || port > 65535)
                return Usage();
        } else {
            return Usage();
        }
    }

    // The connection password is the one the client reads.
    engine::FileUtils::getInstance()->setSearchPaths({resources});
    ClientConfig config;
    if (!ReadClientConfig(config)) {
        std::fprintf(stderr, "korvant-sample-server: no ClientConfig.xml in %s\n", resources.c_str());
        return 1;
    }

    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);

    GameTestServer server(config.connectionPassword);
    SampleGame game(server);
    game.report = Print;
    game.Play();
    if (!server.Start(static_cast<uint16_t>(port))) {
        std::fprintf(stderr, "korvant-sample-server: cannot listen on 127.0.0.1:%ld\n", port);
        return 1;
    }
    Print("listening 127.0.0.1:" + std::to_string(server.Port()));

    // Only what is not printed yet is needed: a flood of messages costs the
    // record's limit at most, and a quiet server does nothing.
    server.SetRecordLimit(kRecordKept, kRecordBytes);
    size_t printed = 0;
    while (!g_stop) {
        server.WaitForMoreThan(printed, std::chrono::milliseconds(50));
        size_t missed = 0;
        const std::vector<GameTestServer::Message> messages = server.MessagesAfter(printed, &missed);
        if (missed > 0)
            Print("not recorded " + std::to_string(missed));
        // One write for all that came together.
        std::string lines;
        for (const GameTestServer::Message& message : messages)
            lines += (lines.empty() ? "" : "\n") + Describe(message);
        if (!messages.empty())
            Print(lines);
    }
    server.Stop();
    Print("stopped");
    return 0;
}
