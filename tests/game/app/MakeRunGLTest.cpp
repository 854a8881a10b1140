#include "tests/game/app/ClientProcess.h"

#include "tests/support/GLTestContext.h"
#include "tests/support/ReadFile.h"
#include "tests/support/SampleGround.h"
#include "tests/support/TestTime.h"
#include "tests/support/WaitFor.h"

#include "engine/renderer/Image.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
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

using engine::testing::readFile;

using Clock = std::chrono::steady_clock;

// Generous bounds: only a program that does not do its part runs into them.
constexpr auto kLongWait = std::chrono::seconds(90);
constexpr auto kAnswerWait = std::chrono::seconds(8);
// Longer than a step of the robot takes.
constexpr auto kQuiet = std::chrono::seconds(5);

using namespace game::testing::shipped_window;
// The ground two cells to the right of the robot, which the camera keeps in
// the middle of the window.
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
// The inside of the hero list's first row, within its button's frame: the
// list's place in interface units (from 180, 310, 420 wide) and the row's
// height of 14, at the interface's scale of 1.28 (1024 / 800). The name is
// light grey, darker than the white lines of the login panel's fields that
// slide out over the row.
constexpr Area kHeroRow{240, 399, 760, 413};
constexpr int kHeroNameBrightest = 230;
// What the default camera shows round the robot at the window's middle
// (README: the town round the start): grass right of the robot and above
// the road past it, about (370, -80) of the world; the crown of the oak
// north of the robot; the slate roofs of the cottage beyond the oak and of
// the house south of the robot; the robot's label above it, centred on the
// window's middle.
constexpr Area kGrassPatch{840, 265, 900, 325};
constexpr float kGrassX = 370.0f;
constexpr float kGrassY = -80.0f;
constexpr Area kOakCrown{502, 100, 522, 120};
constexpr Area kCottageRoof{690, 40, 710, 60};
constexpr Area kHouseRoof{600, 600, 660, 640};
constexpr Area kRobotLabel{470, 340, 555, 366};
constexpr int kWindowMiddleX = 512;
// The columns the label's glyphs span when it says "Walker"; the robot's
// model, "Hawk", and its class, "Scout", span 45 or less. How far the label
// may lie from the middle and its span from Walker's.
constexpr int kWalkerLabelWidth = 56;
constexpr int kLabelSlack = 4;
// How far the mean colour of a patch of grass may lie from the texture's.
constexpr float kGroundTolerance = 16.0f;

std::vector<std::string> Lines(const fs::path& path)
{
    std::vector<std::string> lines;
    std::istringstream in(readFile(path));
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
    return engine::testing::waitPolling(done, std::chrono::duration_cast<std::chrono::milliseconds>(bound));
}

bool Running(pid_t pid)
{
    return kill(pid, 0) == 0;
}

using engine::testing::Rgb;

// The terrain's colour at a world point of the sample island near the
// camera: its texture spread once over the heightmap (144 samples of 500
// from -65400, worlds/Sample/World.xml).
Rgb GroundColour(float x, float y)
{
    constexpr float kOrigin = -65400.0f;
    constexpr float kSpan = 144.0f * 500.0f;
    return engine::testing::sampleGroundColour(KORVANT_SOURCE_DIR "/resources", (x - kOrigin) / kSpan,
                                               (y - kOrigin) / kSpan)
        .value_or(Rgb{-1000.0f, -1000.0f, -1000.0f});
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
        for (const char* folder : {"run", "data/korvant", "home/.config"})
            fs::create_directories(out / folder);
        // From 21 December to 19 February the ground would show snow: the
        // pictures hold all year with snow turned off, as the options do it.
        std::ofstream(out / "data/korvant/UserDefault.xml")
            << "<?xml version=\"1.0\"?>\n<userDefaultRoot><DisableSnow type=\"bool\">true</DisableSnow></userDefaultRoot>\n";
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

    // The pictures the client has saved into the user's pictures.
    std::vector<fs::path> pictures() const
    {
        std::vector<fs::path> found;
        for (const auto& entry : fs::recursive_directory_iterator(out / "home"))
            if (entry.path().extension() == ".png")
                found.push_back(entry.path());
        return found;
    }

    // Print Screen: the client saves the window into the user's pictures;
    // the picture is moved to the output folder under the name. The client
    // refuses a Print while it still saves the picture before, and a save
    // queues on the input/output worker behind the models and textures the
    // world loads there: Print again while no picture comes.
    bool screenshot(const std::string& name)
    {
        // Any picture left from before this Print shows an earlier screen.
        for (const fs::path& stale : pictures())
            fs::remove(stale);
        fs::path taken;
        const bool saved = WaitUntil([&] {
            if (!xdotool("key Print"))
                return false;
            return WaitUntil(
                [&] {
                    const std::vector<fs::path> now = pictures();
                    if (now.empty())
                        return false;
                    taken = now.front();
                    return true;
                },
                kAnswerWait);
        });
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

    // The mean colour of an area of a screenshot; -1 each when it does not
    // read.
    Rgb meanColour(const std::string& name, Area area)
    {
        engine::Image picture;
        if (!picture.initWithImageFile((out / (name + ".png")).string()))
            return {-1.0f, -1.0f, -1.0f};
        const size_t bytes = static_cast<size_t>(picture.getDataLen()) / (static_cast<size_t>(picture.getWidth()) * picture.getHeight());
        Rgb sum{};
        int count = 0;
        for (int y = std::max(area.y0, 0); y < std::min(area.y1, picture.getHeight()); ++y) {
            for (int x = std::max(area.x0, 0); x < std::min(area.x1, picture.getWidth()); ++x) {
                const unsigned char* p = picture.getData() + (static_cast<size_t>(y) * picture.getWidth() + x) * bytes;
                for (int c = 0; c < 3; ++c)
                    sum[c] += static_cast<float>(p[c]);
                ++count;
            }
        }
        for (float& c : sum)
            c = count > 0 ? c / static_cast<float>(count) : -1.0f;
        return sum;
    }

    // The light pixels (a text's glyphs on a dark ground), at most as bright
    // as the brightest given, of an area of a screenshot: how many (-1 when
    // the picture does not read), their middle and the columns they span.
    struct Glyphs {
        int count = -1;
        int middleX = 0;
        int middleY = 0;
        int left = 0;
        int right = 0;
        int width() const { return right - left; }
    };
    Glyphs glyphs(const std::string& name, Area area, int brightest = 255)
    {
        Glyphs found;
        engine::Image picture;
        if (!picture.initWithImageFile((out / (name + ".png")).string()))
            return found;
        const size_t bytes = static_cast<size_t>(picture.getDataLen()) / (static_cast<size_t>(picture.getWidth()) * picture.getHeight());
        found.count = 0;
        found.left = area.x1;
        long sumX = 0;
        long sumY = 0;
        for (int y = std::max(area.y0, 0); y < std::min(area.y1, picture.getHeight()); ++y) {
            for (int x = std::max(area.x0, 0); x < std::min(area.x1, picture.getWidth()); ++x) {
                const unsigned char* p = picture.getData() + (static_cast<size_t>(y) * picture.getWidth() + x) * bytes;
                if (p[0] > 150 && p[1] > 150 && p[2] > 150 && p[0] <= brightest && p[1] <= brightest && p[2] <= brightest) {
                    ++found.count;
                    sumX += x;
                    sumY += y;
                    found.left = std::min(found.left, x);
                    found.right = std::max(found.right, x);
                }
            }
        }
        if (found.count > 0) {
            found.middleX = static_cast<int>(sumX / found.count);
            found.middleY = static_cast<int>(sumY / found.count);
        }
        return found;
    }

    // The window's title, as the window manager reads it.
    std::string windowTitle()
    {
        std::string title;
        FILE* pipe = popen(("xdotool getwindowname " + std::to_string(script.window())).c_str(), "r");
        if (!pipe)
            return title;
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe))
            title += buffer;
        pclose(pipe);
        if (!title.empty() && title.back() == '\n')
            title.pop_back();
        return title;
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
    ASSERT_GT(client, 0) << readFile(out / "make-run.log");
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

    // The hero list shows the hero "Walker" in its first row (its glyphs
    // are drawn there), and a click where they are drawn chooses it; the
    // world loads.
    Glyphs hero;
    // Once the login panel has slid out: the name's glyphs in the middle of
    // the row.
    ASSERT_TRUE(WaitUntil([&] {
        if (!screenshot("login"))
            return false;
        hero = glyphs("login", kHeroRow, kHeroNameBrightest);
        return hero.count > 60 && std::abs(hero.middleX - kHeroX) < 40 && std::abs(hero.middleY - kHeroY) < 6;
    })) << "no hero drawn in the list's first row: " << hero.count << " pixels about " << hero.middleX << " "
        << hero.middleY;
    ASSERT_TRUE(retried([&] { return clickAt(hero.middleX, hero.middleY); }, "hero "));
    ASSERT_TRUE(serverRecords("game enter"));

    // The world at the default camera, once the robot's label is drawn in
    // the middle, naming the hero: its glyphs centred on the window's middle
    // and as wide as "Walker" is drawn there. Then grass round the robot
    // in its texture's green, the oak and the roofs where the world places
    // them, the window's title naming the hero (and its clan, which it has
    // none of).
    const Rgb grass = GroundColour(kGrassX, kGrassY);
    const auto grassy = [&](const Rgb& c) {
        return std::fabs(c[0] - grass[0]) <= kGroundTolerance && std::fabs(c[1] - grass[1]) <= kGroundTolerance &&
               std::fabs(c[2] - grass[2]) <= kGroundTolerance;
    };
    Glyphs label;
    ASSERT_TRUE(WaitUntil([&] {
        if (!screenshot("world-before-walk"))
            return false;
        label = glyphs("world-before-walk", kRobotLabel);
        return label.count > 60 && std::abs((label.left + label.right) / 2 - kWindowMiddleX) <= kLabelSlack &&
               std::abs(label.width() - kWalkerLabelWidth) <= kLabelSlack &&
               grassy(meanColour("world-before-walk", kGrassPatch));
    })) << "label: " << label.count << " pixels from " << label.left << " to " << label.right << "; grass drawn " << meanColour("world-before-walk", kGrassPatch)[0] << " "
        << meanColour("world-before-walk", kGrassPatch)[1] << " " << meanColour("world-before-walk", kGrassPatch)[2]
        << ", its texture " << grass[0] << " " << grass[1] << " " << grass[2];
    const Rgb oak = meanColour("world-before-walk", kOakCrown);
    EXPECT_GT(oak[1], oak[0] + 20.0f);
    EXPECT_LT(oak[1], grass[1] - 15.0f) << "no leaves darker than the grass where the oak stands";
    for (const Area& roof : {kCottageRoof, kHouseRoof}) {
        const Rgb slate = meanColour("world-before-walk", roof);
        EXPECT_LT(std::fabs(slate[0] - slate[1]), 25.0f) << roof.x0 << " " << roof.y0;
        EXPECT_GE(slate[2] + 5.0f, slate[1]) << "no slate where a roof stands at " << roof.x0 << " " << roof.y0;
    }
    EXPECT_EQ(windowTitle(), "Walker ");

    // At the default camera a click on the ground walks the robot in the
    // default move type, step by step, each confirmed by the server.
    ASSERT_TRUE(retried([&] { return clickAt(kGroundX, kGroundY); }, "walk "));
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
    fs::copy_file(out / "world-after-walk.png", out / "town.png", fs::copy_options::overwrite_existing);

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
    EXPECT_EQ(script.waitForExit(), 0) << readFile(out / "make-run.log");
    EXPECT_FALSE(Running(client));
    EXPECT_EQ(serverRecord().back(), "stopped");

    const std::string settings = readFile(out / "data/korvant/UserDefault.xml");
    EXPECT_NE(settings.find("<LastEmail type=\"str\">player1</LastEmail>"), std::string::npos) << settings;
    std::string chat;
    for (const auto& entry : fs::recursive_directory_iterator(out / "data"))
        if (entry.path().filename() == "ch_2.log")
            chat += readFile(entry.path());
    EXPECT_NE(chat.find(kChatLine), std::string::npos) << "the line did not come back into the chat";
}
