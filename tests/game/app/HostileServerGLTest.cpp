#include "tests/game/app/ClientProcess.h"

#include "game/client/ChatMessages.h"
#include "game/client/ClientConfig.h"
#include "game/client/EntityMessages.h"
#include "game/client/MessageIds.h"
#include "game/client/RequestRecords.h"
#include "tests/support/GLTestContext.h"
#include "tests/support/GameTestServer.h"
#include "tests/support/OwnXDisplay.h"
#include "tests/support/ProcessStatus.h"
#include "tests/support/ReadFile.h"
#include "tests/support/SampleGame.h"
#include "tests/support/ServerMessageScript.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestTime.h"
#include "tests/support/WaitFor.h"

#include "engine/platform/FileUtils.h"

#include "netkit/BitStream.h"
#include "netkit/MessageIdentifiers.h"
#include "netkit/Statistics.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// Last: its macros (None, Success, ...) clash with other headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace fs = std::filesystem;
using game::testing::ClientProcess;

namespace {

using engine::testing::processStatusKb;
using engine::testing::readFile;

using Clock = std::chrono::steady_clock;

// Generous bounds: only a program that does not do its part runs into them.
constexpr auto kLongWait = std::chrono::seconds(90);
constexpr auto kAnswerWait = std::chrono::seconds(8);

using namespace game::testing::shipped_window;

bool WaitUntil(const std::function<bool()>& done, Clock::duration bound = kLongWait)
{
    return engine::testing::waitPolling(done, std::chrono::duration_cast<std::chrono::milliseconds>(bound));
}

netkit::BitStream StreamOf(const std::vector<uint8_t>& bytes)
{
    return netkit::BitStream(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

template <typename Record>
netkit::BitStream Written(const Record& record)
{
    netkit::BitStream stream;
    record.Write(stream);
    return stream;
}

// The built client as a player runs it, in a working folder of its own
// whose resource root links to the sample resources and whose user
// configuration names the sample game's server, played here on loopback;
// the player's pointer and keys are real X events (xdotool) on an X server
// of the test's own. SetUp logs in, enters the game and sends one chat
// line, which comes back: from then on the test is the server.
class HostileServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!display.error().empty() || !game::testing::HasDisplay()) {
            if (engine::testing::GLTestContext::required())
                FAIL() << "no display: " << display.error();
            GTEST_SKIP() << "no display";
        }
        ASSERT_EQ(std::system("command -v xdotool >/dev/null 2>&1"), 0) << "xdotool is missing";

        engine::FileUtils::getInstance()->setSearchPaths({KORVANT_RESOURCES});
        ClientConfig config;
        ASSERT_TRUE(ReadClientConfig(config));
        server = std::make_unique<GameTestServer>(config.connectionPassword);
        game = std::make_unique<SampleGame>(*server);
        game->Play();
        ASSERT_TRUE(server->Start());

        const fs::path root = working.path();
        working.write(".skip-update", "");
        fs::create_directories(root / "game/platforms/user");
        for (const auto& entry : fs::directory_iterator(KORVANT_RESOURCES))
            fs::create_directory_symlink(entry.path(), root / "game" / entry.path().filename());
        const std::string shipped = readFile(fs::path(KORVANT_RESOURCES) / "ClientConfig.xml");
        working.write("game/platforms/user/ClientConfig.xml",
                      std::regex_replace(shipped, std::regex("<Port Value=\"[0-9]*\"/>"),
                                         "<Port Value=\"" + std::to_string(server->Port()) + "\"/>"));
        for (const char* folder : {"data", "home/.config"})
            fs::create_directories(root / folder);

        // Freed blocks go back to the heap at once, so that the process's
        // size shows what the client keeps, not the sanitizer's quarantine.
        const char* asan = std::getenv("ASAN_OPTIONS");
        std::string asanOptions = asan ? asan : "";
        asanOptions += std::string(asanOptions.empty() ? "" : ":") + "quarantine_size_mb=0:verify_asan_link_order=0";
        ASSERT_TRUE(client.start(KORVANT_CLIENT_PATH, {},
                                 ClientProcess::environment({
                                     "XDG_DATA_HOME=" + (root / "data").string(),
                                     "XDG_CONFIG_HOME=" + (root / "home/.config").string(),
                                     "HOME=" + (root / "home").string(),
                                     "ASAN_OPTIONS=" + asanOptions,
                                 }),
                                 root.string(), output().string()));
        ASSERT_TRUE(client.waitForWindow()) << readFile(output());
        ASSERT_NO_FATAL_FAILURE(enterTheGame());
    }

    void TearDown() override
    {
        if (client.pid() > 0 && client.window()) {
            client.requestClose();
            client.waitForExit();
        }
        if (server)
            server->Stop();
    }

    fs::path output() const { return fs::path(working.path()) / "client-output.txt"; }

    bool xdotool(const std::string& arguments)
    {
        return std::system(("xdotool " + arguments + " >/dev/null 2>&1").c_str()) == 0;
    }
    bool clickAt(int x, int y)
    {
        return xdotool("mousemove --sync --window " + std::to_string(client.window()) + " " + std::to_string(x) + " " +
                       std::to_string(y) + " click 1");
    }

    // The sum of the red, green and blue of a pixel of the client's window;
    // -1 when it cannot be read.
    int brightness(int x, int y)
    {
        Display* x11 = XOpenDisplay(nullptr);
        if (!x11)
            return -1;
        int sum = -1;
        if (XImage* image = XGetImage(x11, client.window(), x, y, 1, 1, AllPlanes, ZPixmap)) {
            const unsigned long pixel = XGetPixel(image, 0, 0);
            sum = static_cast<int>(((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF));
            XDestroyImage(image);
        }
        XCloseDisplay(x11);
        return sum;
    }

    // What the player does, again when the server has not seen its answer
    // in a while (the client may not take input there yet).
    bool retried(const std::function<bool()>& act, const std::function<bool()>& answered)
    {
        const auto deadline = Clock::now() + engine::testing::scaled(kLongWait);
        while (Clock::now() < deadline) {
            if (act() && WaitUntil(answered, kAnswerWait))
                return true;
        }
        return false;
    }

    bool received(uint8_t id) { return !server->MessagesWithId(id).empty(); }

    // The chat lines the server received.
    std::vector<std::string> chatLines()
    {
        std::vector<std::string> lines;
        for (const GameTestServer::Message& message : server->MessagesWithId(ChatRequest::kId)) {
            ChatRequest request;
            if (message.Read(request))
                lines.push_back(request.text);
        }
        return lines;
    }

    // Enter opens the chat input, the line is typed, Enter sends it; true
    // once the server has it.
    bool chatReaches(const std::string& line)
    {
        return retried(
            [&] {
                return xdotool("key Return") && xdotool("type --delay 20 '" + line + "'") && xdotool("key Return");
            },
            [&] {
                for (const std::string& text : chatLines())
                    if (text == line)
                        return true;
                return false;
            });
    }

    void enterTheGame()
    {
        // "Play" on the start menu opens "Login", which connects.
        ASSERT_TRUE(retried([&] { return clickAt(kPlayX, kPlayY); },
                            [&] { return received(netkit::ID_NEW_INCOMING_CONNECTION); }));
        ASSERT_TRUE(server->WaitForClient(&player));
        ASSERT_TRUE(WaitUntil([&] {
            for (int y = kLoginLineY - 3; y <= kLoginLineY + 3; ++y)
                if (brightness(kLoginX, y) > 600)
                    return true;
            return false;
        })) << "the login panel did not come";
        ASSERT_TRUE(retried(
            [&] {
                return clickAt(kLoginX, kLoginY) && xdotool("type --delay 20 player1") &&
                       clickAt(kLoginX, kPasswordY) && xdotool("type --delay 20 secret1") && xdotool("key Return");
            },
            [&] { return received(kMsgLoginRequest); }));
        // The hero list: a click on the hero chooses it, the world loads and
        // the game enter goes out; the server answers with the game entered.
        ASSERT_TRUE(retried([&] { return clickAt(kHeroX, kHeroY); }, [&] { return received(kMsgLoginHero); }));
        ASSERT_TRUE(WaitUntil([&] { return received(kMsgGameEnter); }));
        ASSERT_TRUE(chatReaches("ready")) << readFile(output());
    }

    // Sends the messages to the player; true once the client's side of the
    // connection has acknowledged every one (they then wait in its kit).
    bool deliver(const std::vector<netkit::BitStream>& messages)
    {
        for (const netkit::BitStream& message : messages)
            if (!server->Send(message, player))
                return false;
        return WaitUntil([&] {
            netkit::Statistics figures;
            return server->Peer().GetStatistics(player, figures) && figures.bytesInFlight == 0;
        });
    }

    // Two chat lines typed after what the server sent: the second is sent
    // in a frame after the one that took the first from the keyboard, so
    // every message that was in the client's kit before it has been
    // dispatched by then.
    bool settled(const std::string& tag)
    {
        return chatReaches(tag + "1") && chatReaches(tag + "2");
    }

    // How often the client's output holds the text so far.
    size_t countInOutput(const std::string& text) const
    {
        const std::string said = readFile(output());
        size_t count = 0;
        for (size_t at = said.find(text); at != std::string::npos; at = said.find(text, at + 1))
            ++count;
        return count;
    }

    long rssKb() const { return processStatusKb(client.pid(), "VmRSS"); }
    long peakKb() const { return processStatusKb(client.pid(), "VmHWM"); }

    // First: the client's environment names it.
    engine::testing::OwnXDisplay display;
    engine::testing::TempDir working;
    std::unique_ptr<GameTestServer> server;
    std::unique_ptr<SampleGame> game;
    netkit::SystemAddress player;
    ClientProcess client;
};

} // namespace

// Game entered messages the client cannot use whole or cannot follow: only
// what does not read whole is refused (its settings cut short), and says so
// in the log; an entry whose hero is not here opens the game with no hero.
// Either way the keyboard still reaches the chat, the input given up
// (Escape) before each.
TEST_F(HostileServer, OnlyAGameEnteredCutShortIsRefusedAndTheKeyboardStillReachesTheChat)
{
    struct Case {
        const char* what;
        netkit::BitStream message;
        bool refused;
    };
    std::vector<Case> cases;
    std::vector<uint8_t> zeros(17, 0);
    zeros[0] = kMsgEnteredGame;
    cases.push_back({"sixteen zero bytes, too few for the settings", StreamOf(zeros), true});
    cases.push_back({"a hero that is not there", game::testing::GameEntered(999999), false});
    {
        const netkit::BitStream whole = game::testing::GameEntered(SampleGame::kHero);
        cases.push_back({"the settings cut short", netkit::BitStream(whole.GetData(), whole.GetNumberOfBytesUsed() / 2),
                         true});
    }
    cases.push_back({"the hero again", game::testing::GameEntered(SampleGame::kHero), false});
    int round = 0;
    size_t refusals = 0;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        ASSERT_TRUE(xdotool("key Escape"));
        ASSERT_TRUE(deliver({test.message}));
        // Two lines: the entry is dispatched by the frame that sends the
        // second, so its refusal, if any, is in the output by then.
        EXPECT_TRUE(settled("typed" + std::to_string(++round))) << "the chat no longer takes the keyboard";
        const size_t said = countInOutput("Game entered refused");
        EXPECT_EQ(said, refusals + (test.refused ? 1 : 0)) << readFile(output());
        refusals = said;
    }
}

// 30,000 chat lines arriving together: the client keeps 999 of them, and
// its chat display shows the few that fit. Before the display made labels
// for every line that lived to the end of the frame: 775 MB more here under
// the sanitizer (2 GB for 100,000 lines in a release build); what remains
// is the messages' own passage through the network and the queue (some
// 150 MB under the sanitizer, whose blocks are larger). The burst is no
// larger so that the sanitized client digests it in seconds, not minutes.
TEST_F(HostileServer, AChatBurstCostsTheClientOnlyTheLinesItKeeps)
{
    constexpr int kBurst = 30000;
    constexpr long kAllowedKb = 384 * 1024;
    const long peakBefore = peakKb();
    std::vector<netkit::BitStream> burst;
    burst.reserve(kBurst);
    for (int i = 0; i < kBurst; ++i) {
        ChatLineMessage line;
        line.senderId = SampleGame::kRobot;
        line.line.kind = ChatMessage::kLine;
        line.line.channel = 2;
        line.line.text = "burst line " + std::to_string(i);
        burst.push_back(Written(line));
    }
    ASSERT_TRUE(deliver(burst));
    ASSERT_TRUE(settled("burst")) << "peak RSS " << peakKb() << " kB";
    const long peakAfter = peakKb();
    RecordProperty("peak_before_kb", static_cast<int>(peakBefore));
    RecordProperty("peak_after_kb", static_cast<int>(peakAfter));
    std::printf("Client peak RSS before the burst %ld kB, after %ld kB\n", peakBefore, peakAfter);
    EXPECT_LT(peakAfter, peakBefore + kAllowedKb);
}

// "Modifier erased" waits for its item; 100,000 of them for items that never
// come were all kept and tried again at every frame, the memory growing with
// every flood. Past the bound of what waits (2,048) they go, and the client
// says how many in its log. (Its size is measured, not compared: under the
// sanitizer it moves by tens of MB from one moment to the next.)
TEST_F(HostileServer, MessagesForItemsThatNeverComeAreDroppedPastTheBound)
{
    constexpr int kFlood = 100000;
    constexpr int kKept = 2048;
    std::vector<netkit::BitStream> flood;
    flood.reserve(kFlood);
    for (int i = 0; i < kFlood; ++i) {
        // Items the server never sends.
        ModifierErasedMessage erased;
        erased.modifierId = 7;
        erased.levels = 1;
        erased.itemId = 500000 + static_cast<uint32_t>(i);
        flood.push_back(Written(erased));
    }
    const long before = rssKb();
    ASSERT_TRUE(deliver(flood));
    ASSERT_TRUE(settled("flood"));
    const long after = rssKb();
    RecordProperty("rss_before_kb", static_cast<int>(before));
    RecordProperty("rss_after_kb", static_cast<int>(after));
    std::printf("Client RSS before the flood %ld kB, after %ld kB\n", before, after);

    long dropped = 0;
    std::istringstream said(readFile(output()));
    for (std::string line; std::getline(said, line);) {
        const size_t at = line.find(" waiting messages dropped");
        if (at != std::string::npos)
            dropped += std::strtol(line.c_str() + line.rfind(' ', at - 1) + 1, nullptr, 10);
    }
    EXPECT_GE(dropped, kFlood - kKept);
    EXPECT_LE(dropped, kFlood);
}

// 500 game entered messages arriving together, each whole: each opens the
// game anew over the last, and only the last one's stays. Before, what an
// entry made and the next one destroyed lived to the end of the frame: 801
// MB more here under the sanitizer (1.6 MB an entry), and in a release
// build 3,000 took the client from 185 to 3,460 MB, never given back. Now
// they cost 137 MB here, most of it the messages' own passage.
TEST_F(HostileServer, ABurstOfGameEntriesCostsTheClientOneGame)
{
    constexpr int kBurst = 500;
    constexpr long kAllowedKb = 384 * 1024;
    const long peakBefore = peakKb();
    std::vector<netkit::BitStream> burst;
    burst.reserve(kBurst);
    for (int i = 0; i < kBurst; ++i)
        burst.push_back(game::testing::GameEntered(SampleGame::kHero));
    ASSERT_TRUE(deliver(burst));
    ASSERT_TRUE(settled("entries")) << "peak RSS " << peakKb() << " kB";
    const long peakAfter = peakKb();
    RecordProperty("peak_before_kb", static_cast<int>(peakBefore));
    RecordProperty("peak_after_kb", static_cast<int>(peakAfter));
    std::printf("Client peak RSS before the entries %ld kB, after %ld kB\n", peakBefore, peakAfter);
    EXPECT_LT(peakAfter, peakBefore + kAllowedKb);
}
