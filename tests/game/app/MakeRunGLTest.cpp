#include "tests/game/app/ClientProcess.h"

#include "tests/support/GLTestContext.h"
#include "tests/support/TestTime.h"

#include "engine/renderer/Image.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using game::testing::ClientProcess;

namespace {

using Clock = std::chrono::steady_clock;

// Generous bounds: only a program that does not do its part runs into them.
constexpr auto kLongWait = std::chrono::seconds(90);
constexpr auto kAnswerWait = std::chrono::seconds(8);
constexpr auto kPollStep = std::chrono::milliseconds(50);
// Longer than a step of the robot takes.
constexpr auto kQuiet = std::chrono::seconds(5);

// Where the newcomer's pointer goes in the window of the shipped size
// (1024 x 768): the start menu's "Play", the login panel's two fields, the
// first row of the hero list, and the ground two cells to the right of the
// robot, which the camera keeps in the middle.
constexpr int kPlayX = 512;
constexpr int kPlayY = 686;
constexpr int kLoginX = 525;
constexpr int kLoginY = 422;
constexpr int kLoginLineY = 406;
constexpr int kPasswordY = 473;
constexpr int kHeroX = 500;
constexpr int kHeroY = 406;
constexpr int kGroundX = 512 + 160;
constexpr int kGroundY = 384 + 20;
constexpr const char* kChatLine = "hello sample";

// Columns x0 to x1 and rows y0 to y1 (exclusive) of a picture.
struct Area {
    int x0 = 0;
    int y0 = 0;
    int x1 = 1 << 20;
    int y1 = 1 << 20;
};
// The lines of the HUD's chat display, above its input.
constexpr Area kChatDisplay{230, 590, 580, 712};

std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> Lines(const fs::path& path)
{
    std::vector<std::string> lines;
    std::istringstream in(ReadText(path));
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

size_t CountStartingWith(const std::vector<std::string>& lines, const std::string& prefix)
{
    size_t count = 0;
    for (const std::string& line : lines)
        count += line.rfind(prefix, 0) == 0 ? 1 : 0;
    return count;
}

bool WaitUntil(const std::function<bool()>& done, Clock::duration bound = kLongWait)
{
    const auto deadline = Clock::now() + engine::testing::scaled(bound);
    while (!done()) {
        if (Clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(kPollStep);
    }
    return true;
}

bool Running(pid_t pid)
{
    return kill(pid, 0) == 0;
}

// `make run` in a folder of the test's: scripts/run-client.sh with the
// test build, the user's folders inside the output folder.
class MakeRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!game::testing::HasDisplay()) {
            if (engine::testing::GLTestContext::required())
                FAIL() << "no display";
            GTEST_SKIP() << "no display";
        }
        ASSERT_EQ(std::system("command -v xdotool >/dev/null 2>&1"), 0) << "xdotool is missing";
        fs::remove_all(out);
        for (const char* folder : {"run", "data", "home/.config"})
            fs::create_directories(out / folder);
    }

    bool xdotool(const std::string& arguments)
    {
        return std::system(("xdotool " + arguments).c_str()) == 0;
    }
    bool clickAt(int x, int y)
    {
        return xdotool("mousemove --sync --window " + std::to_string(script.window()) + " " + std::to_string(x) +
                       " " + std::to_string(y) + " click 1");
    }

    std::vector<std::string> serverRecord() const { return Lines(out / "run" / "sample-server.log"); }
    bool serverRecords(const std::string& prefix, size_t count = 1, Clock::duration bound = kLongWait)
    {
        return WaitUntil([&] { return CountStartingWith(serverRecord(), prefix) >= count; }, bound);
    }

    // Print Screen: the client saves the window into the user's pictures;
    // the picture is moved to the output folder under the name.
    bool screenshot(const std::string& name)
    {
        if (!xdotool("key Print"))
            return false;
        fs::path taken;
        const bool saved = WaitUntil(
            [&] {
                for (const auto& entry : fs::recursive_directory_iterator(out / "home")) {
                    if (entry.path().extension() == ".png") {
                        taken = entry.path();
                        return true;
                    }
                }
                return false;
            },
            kAnswerWait);
        if (!saved)
            return false;
        // The file is complete once it reads as a picture.
        if (!WaitUntil([&] { return engine::Image().initWithImageFile(taken.string()); }, kAnswerWait))
            return false;
        fs::rename(taken, out / (name + ".png"));
        return true;
    }

    // What the player does, again when the record does not show the answer
    // in a while (the client may not yet take input there).
    bool retried(const std::function<bool()>& act, const std::string& answer)
    {
        const size_t before = CountStartingWith(serverRecord(), answer);
        const auto deadline = Clock::now() + engine::testing::scaled(kLongWait);
        while (Clock::now() < deadline) {
            if (act() && serverRecords(answer, before + 1, kAnswerWait))
                return true;
        }
        return false;
    }

    // The sum of the red, green and blue of a screenshot's pixel; -1 when
    // the picture does not read.
    int brightness(const std::string& name, int x, int y)
    {
        engine::Image picture;
        if (!picture.initWithImageFile((out / (name + ".png")).string()) || x >= picture.getWidth()
            || y >= picture.getHeight())
            return -1;
        const size_t bytesPerPixel =
            static_cast<size_t>(picture.getDataLen()) / (static_cast<size_t>(picture.getWidth()) * picture.getHeight());
        const unsigned char* pixel = picture.getData() + (static_cast<size_t>(y) * picture.getWidth() + x) * bytesPerPixel;
        return pixel[0] + pixel[1] + pixel[2];
    }

    // Pixels in which two screenshots differ, in the whole picture or in the
    // area given.
    int differingPixels(const std::string& first, const std::string& second, Area area = {})
    {
        engine::Image a;
        engine::Image b;
        if (!a.initWithImageFile((out / (first + ".png")).string())
            || !b.initWithImageFile((out / (second + ".png")).string()) || a.getWidth() != b.getWidth()
            || a.getHeight() != b.getHeight() || a.getDataLen() != b.getDataLen())
            return -1;
        const size_t bytesPerPixel = static_cast<size_t>(a.getDataLen()) / (static_cast<size_t>(a.getWidth()) * a.getHeight());
        int count = 0;
        for (int y = std::max(area.y0, 0); y < std::min(area.y1, a.getHeight()); ++y) {
            for (int x = std::max(area.x0, 0); x < std::min(area.x1, a.getWidth()); ++x) {
                const size_t i = (static_cast<size_t>(y) * a.getWidth() + x) * bytesPerPixel;
                count += std::memcmp(a.getData() + i, b.getData() + i, 3) != 0 ? 1 : 0;
            }
        }
        return count;
    }

    const fs::path out{KORVANT_TEST_OUTPUT};
    ClientProcess script;
    pid_t client = -1;
};

} // namespace

TEST_F(MakeRun, TheNewcomerLogsInWalksChatsAndClosesTheWindow)
{
    const std::vector<std::string> environment = ClientProcess::environment({
        "KORVANT_RUN_FOLDER=" + (out / "run").string(),
        "XDG_DATA_HOME=" + (out / "data").string(),
        "XDG_CONFIG_HOME=" + (out / "home/.config").string(),
        "HOME=" + (out / "home").string(),
    });
    ASSERT_TRUE(script.start("/bin/bash", {KORVANT_SOURCE_DIR "/scripts/run-client.sh", KORVANT_BUILD_DIR},
                             environment, KORVANT_SOURCE_DIR, (out / "make-run.log").string()));
    client = game::testing::WaitForChildRunning(KORVANT_CLIENT_PATH, script.pid());
    ASSERT_GT(client, 0) << ReadText(out / "make-run.log");
    ASSERT_TRUE(script.waitForWindow(client));
    ASSERT_TRUE(serverRecords("listening"));

    // "Play" opens "Login", which connects; the start menu takes clicks
    // once the client has loaded.
    ASSERT_TRUE(retried([&] { return clickAt(kPlayX, kPlayY); }, "connected"));

    // Once the login panel has slid in (the login field's white top line
    // is in place), the login and the password typed into their fields,
    // then Enter.
    ASSERT_TRUE(WaitUntil([&] {
        if (!screenshot("login-panel"))
            return false;
        for (int y = kLoginLineY - 3; y <= kLoginLineY + 3; ++y)
            if (brightness("login-panel", kLoginX, y) > 600)
                return true;
        return false;
    }));
    ASSERT_TRUE(clickAt(kLoginX, kLoginY) && xdotool("type --delay 30 player1") && clickAt(kLoginX, kPasswordY) &&
                xdotool("type --delay 30 secret1") && xdotool("key Return"));
    ASSERT_TRUE(serverRecords("login "));
    EXPECT_EQ(CountStartingWith(serverRecord(), "login player1"), CountStartingWith(serverRecord(), "login "));

    // The hero list: a click on the hero chooses it, and the world loads.
    ASSERT_TRUE(retried(
        [&] {
            screenshot("login");
            return clickAt(kHeroX, kHeroY);
        },
        "hero "));
    ASSERT_TRUE(serverRecords("game enter"));

    // At the default camera a click on the ground walks the robot in the
    // default move type, step by step, each confirmed by the server.
    ASSERT_TRUE(retried(
        [&] {
            screenshot("world-before-walk");
            return clickAt(kGroundX, kGroundY);
        },
        "walk "));
    // The walk is over when no step has followed for a while (each waits
    // for the robot to arrive in its cell).
    size_t steps = 0;
    auto changed = Clock::now();
    ASSERT_TRUE(WaitUntil([&] {
        const size_t now = CountStartingWith(serverRecord(), "robot ");
        if (now != steps) {
            steps = now;
            changed = Clock::now();
        }
        return steps > 0 && Clock::now() - changed > kQuiet;
    }));
    EXPECT_GE(steps, 2u);
    std::string cell;
    for (const std::string& line : serverRecord())
        if (line.rfind("robot ", 0) == 0)
            cell = line;
    EXPECT_NE(cell, "robot 12 8");
    ASSERT_TRUE(screenshot("world-after-walk"));
    EXPECT_GT(differingPixels("world-before-walk", "world-after-walk"), 1024 * 768 / 10);

    // Enter opens the chat input; the line sent comes back from the server.
    ASSERT_TRUE(xdotool("key Return") && xdotool(std::string("type --delay 30 '") + kChatLine + "'") &&
                xdotool("key Return"));
    ASSERT_TRUE(serverRecords(std::string("chat 2 ") + kChatLine));
    // The chat display (above the input) shows it.
    ASSERT_TRUE(WaitUntil([&] {
        return screenshot("world-chat") && differingPixels("world-after-walk", "world-chat", kChatDisplay) > 300;
    }));

    // The window manager's close request ends the game from the world: the
    // client leaves the server within 2 s and ends with exit code 0, its
    // settings and chat saved; the script then stops the sample server.
    const size_t leftBefore = CountStartingWith(serverRecord(), "disconnected");
    const auto asked = Clock::now();
    ASSERT_TRUE(script.requestClose());
    ASSERT_TRUE(serverRecords("disconnected", leftBefore + 1));
    const auto left = Clock::now() - asked;
    const auto leftMs = std::chrono::duration_cast<std::chrono::milliseconds>(left).count();
    EXPECT_LE(left, std::chrono::seconds(2)) << leftMs << " ms";
    RecordProperty("close_to_disconnect_ms", static_cast<int>(leftMs));
    std::printf("From the close request to the client's leaving: %lld ms\n", static_cast<long long>(leftMs));
    EXPECT_EQ(script.waitForExit(), 0) << ReadText(out / "make-run.log");
    EXPECT_FALSE(Running(client));
    EXPECT_EQ(serverRecord().back(), "stopped");

    const std::string settings = ReadText(out / "data/korvant/UserDefault.xml");
    EXPECT_NE(settings.find("<LastEmail type=\"str\">player1</LastEmail>"), std::string::npos) << settings;
    std::string chat;
    for (const auto& entry : fs::recursive_directory_iterator(out / "data"))
        if (entry.path().filename() == "ch_2.log")
            chat += ReadText(entry.path());
    EXPECT_NE(chat.find(kChatLine), std::string::npos) << "the line did not come back into the chat";
}
