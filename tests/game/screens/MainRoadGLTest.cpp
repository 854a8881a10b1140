#include "game/base/RandomRange.h"
#include "game/base/StartupValues.h"
#include "game/app/UserDefaultData.h"
#include "game/client/Client.h"
#include "game/client/EntityMessages.h"
#include "game/client/LoginMessages.h"
#include "game/client/MessageIds.h"
#include "game/client/RequestRecords.h"
#include "game/model/Deposit.h"
#include "game/model/Person.h"
#include "game/model/Robot.h"
#include "game/model/RobotOverlay.h"
#include "game/screens/MenuDataLogin.h"
#include "game/screens/Minimap.h"
#include "game/ui/DialogButton.h"
#include "game/ui/DialogImage.h"
#include "game/ui/DialogText.h"
#include "game/ui/DialogList.h"
#include "game/ui/DialogAnimation.h"
#include "game/ui/DialogTextField.h"
#include "game/ui/TextMarkup.h"
#include "game/screens/MenuDataGameMain.h"
#include "game/client/Interface.h"
#include "game/world/ViewCamera.h"
#include "game/model/GameSettings.h"
#include "game/model/LayerGrid.h"
#include "game/render3d/SpriteSheetManager.h"
#include "game/render3d/ToolkitState.h"
#include "game/world/Terrain.h"
#include "game/world/World.h"
#include "tests/game/app/GatedMainScreen.h"
#include "tests/game/app/WorkingFolder.h"
#include "tests/game/screens/DrawnRuns.h"
#include "tests/game/screens/ItemPixels.h"
#include "tests/game/screens/SampleRobotPaint.h"
#include "tests/game/screens/WindowFrames.h"
#include "tests/support/SampleGround.h"
#include "tests/support/DirectorGLFixture.h"
#include "tests/support/FakeClock.h"
#include "tests/support/GLTestContext.h"
#include "tests/support/GameTestServer.h"
#include "tests/support/OwnXDisplay.h"
#include "tests/support/PlayersName.h"
#include "tests/support/SampleGame.h"
#include "tests/support/SampleClientSetup.h"
#include "tests/support/ServerMessageScript.h"
#include "tests/support/X11WindowTitle.h"

#include "engine/base/UserDefault.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/GLViewImpl.h"
#include "engine/renderer/Image.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// The window library's X11 accessor, declared here as its native header
// would (that header pulls in the X extensions' headers too).
extern "C" unsigned long glfwGetX11Window(GLFWwindow* window);

using DlgWrk::MenuDataLogin;
using engine::testing::DirectorGLFixture;
using game::testing::WorkingFolder;

namespace {

constexpr int kMainRoadWidth = 800;
constexpr int kMainRoadHeight = 600;
constexpr const char* kMainRoadPassword = "korvant-test-pass";
constexpr uint16_t kStartX = SampleGame::kStartX;
constexpr uint16_t kStartY = SampleGame::kStartY;
// Where the robot is looked for around the window's centre (half the side
// of the square), and how many pixels of its paint it shows at least.
constexpr int kRobotSearch = 160;
constexpr int kRobotPixels = 60;

using Cell = SampleGame::Cell;

// The HUD's buttons that open a window. The action button shows only beside
// something to act on, which the open world of the sample game lacks.
constexpr const char* kHudButtons[] = {"OpenInvCrg", "OpenInvInst", "OpenWorldMap", "HeroParams", "RobotParams",
                                       "Quests",     "Help",        "Poll",         "QueryOpen",  "ClanOpen",
                                       "PartyOpen",  "TradeOpen",   "OpenHistory",  "Options"};

// The main road as a player takes it, at the shipped settings: the client
// on the sample resources in a real, mapped window, the sample game's
// server on loopback, and every pointer and key event a real X event sent
// through XTEST by xdotool, on an X server of the test's own.
class MainRoadGL : public ::testing::Test {
protected:
    void SetUp() override
    {
        KORVANT_REQUIRE_GL_CONTEXT(fixture);
        ASSERT_EQ(display.error(), "");
        if (std::system("command -v xdotool >/dev/null 2>&1") != 0) {
            if (engine::testing::GLTestContext::required())
                FAIL() << "xdotool is missing (scripts/install-deps.sh installs it)";
            GTEST_SKIP() << "xdotool is missing: no real X events to send";
        }
        window = glfwGetX11Window(fixture.view()->getWindow());
        ASSERT_NE(window, 0u);
        game::testing::UseSampleResources(KORVANT_RESOURCES, working.path());
        WindowWidth = kMainRoadWidth;
        WindowHeight = kMainRoadHeight;
        // Where a new program starts: earlier tests may have zoomed, and
        // their minimap marks the markers of a client that is gone.
        ViewCameraDistance = 1500.0f;
        Minimap::Instance().Reset();
        ResetRandomRange();
        // From 21 December to 19 February the ground would show snow: the
        // pictures hold all year with snow turned off.
        engine::UserDefault::getInstance()->setBoolForKey("DisableSnow", true);
        game.report = [this](const std::string& line) {
            std::lock_guard<std::mutex> lock(reportMutex);
            reported.push_back(line);
        };
        game.Play();
        ASSERT_TRUE(server.Start());
    }

    void TearDown() override
    {
        gated.openGate();
        server.Stop();
    }

    // From the start menu through "Login" and the hero list into the world,
    // where the camera comes to rest over the robot at its default
    // distance; the picture then.
    void enterTheWorld(std::vector<uint8_t>& picture)
    {
        ASSERT_NO_FATAL_FAILURE(logIn(SampleGame::kLogin));
        ASSERT_NO_FATAL_FAILURE(chooseTheHero(picture));
    }

    // Into the world, then Ctrl+T for the Fast move type, where every order
    // reaches the server.
    void enterTheWorldMovingFast(std::vector<uint8_t>& picture)
    {
        ASSERT_NO_FATAL_FAILURE(enterTheWorld(picture));
        ASSERT_TRUE(xdotool("key ctrl+t"));
        ASSERT_TRUE(framesUntil([&] { return GlobalClient->interface.speedMoveType == 1; }));
    }

    // The hero list after the login; a click on the hero sends the choice
    // (150), and the world shows.
    void chooseTheHero(std::vector<uint8_t>& picture)
    {
        ASSERT_TRUE(framesUntil([&] { return userList()->GetRowCount() == 1 && !screen().authPanelOpen; }));
        frame();
        ASSERT_TRUE(clickItem(userList()->GetRowButton(0)));
        ASSERT_TRUE(framesUntil([&] { return playing->WaitForMessage(kMsgLoginHero, nullptr, 0, std::chrono::milliseconds(1)); }));
        ASSERT_NO_FATAL_FAILURE(enterGame());

        // The terrain fills the view, the camera comes to rest over the
        // robot, and the robot shows near the centre in its paint, which
        // nothing else in the picture has.
        ASSERT_TRUE(framesUntil([&] {
            picture = frame();
            return drawn(picture) > kMainRoadWidth * kMainRoadHeight / 2 && centreToRobot(*person) < 60.0f &&
                   robotPaintNearCentre(picture) > kRobotPixels;
        }, 400)) << centreToRobot(*person) << " " << robotPaintNearCentre(picture);
        EXPECT_EQ(robotPaintNearCentre(picture), robotPaint(picture));
        // Nothing has moved the camera from where a new player finds it.
        EXPECT_EQ(ViewCameraDistance, 1500.0f);
    }

    // From the start menu through "Login" to the login request (152) of the
    // account, sent by Enter after the login and the password were typed.
    void logIn(const char* login)
    {
        ASSERT_NE(gated.start(fixture), nullptr);
        ASSERT_TRUE(gated.runClient(fixture));
        ASSERT_NO_FATAL_FAILURE(logInFromTheStartMenu(login));
    }

    // "Play" on the open start menu, then the login to the server played
    // on; the login field is typed into unless it shows the login already,
    // as it does for the one last used.
    void logInFromTheStartMenu(const char* login)
    {
        ClientConfig& config = GlobalClient->config;
        std::strcpy(config.address, "127.0.0.1");
        config.port = playing->Port();
        config.connectionPassword = kMainRoadPassword;
        frame();

        // "Play" on the start menu opens "Login", which connects.
        ASSERT_TRUE(framesUntil([&] { return manager().IsOpen("StartMenu"); }));
        ASSERT_TRUE(clickItem(manager().GetDialogInfo("StartMenu")->openRoot->FindChild("Play")));
        ASSERT_TRUE(framesUntil([&] { return manager().IsOpen("Login"); }));
        ASSERT_TRUE(framesUntil([&] { return screen().authPanelOpen && !GlobalClient->serverText.empty(); }));
        frame();

        // Login and password typed into their fields, then Enter.
        const MenuDataLogin::Items& items = screen().items;
        auto* loginField = dynamic_cast<DialogTextField*>(item(items.login));
        ASSERT_NE(loginField, nullptr);
        if (loginField->GetText() != login) {
            ASSERT_EQ(loginField->GetText(), "");
            ASSERT_TRUE(clickItem(loginField));
            ASSERT_TRUE(xdotool(std::string("type --delay 1 ") + login));
        }
        ASSERT_TRUE(clickItem(item(items.password)));
        ASSERT_TRUE(xdotool(std::string("type --delay 1 ") + SampleGame::kPassword));
        ASSERT_TRUE(xdotool("key Return"));
        // Frames go on while the server waits: a loaded machine may hand the
        // client the typed keys a few frames late.
        ASSERT_TRUE(framesUntil([&] { return playing->WaitForMessage(kMsgLoginRequest, nullptr, 0, std::chrono::milliseconds(1)); }));
        EXPECT_EQ(GlobalClient->account.login, login);
    }

    // After the hero is ready: the world loads, the game enter goes out and
    // the hero's robot is the one the view follows.
    void enterGame()
    {
        // The world loads and the game enter (200) goes out; 100 opens "Game".
        ASSERT_TRUE(framesUntil([&] { return !playing->MessagesWithId(kMsgGameEnter).empty(); }));
        ASSERT_TRUE(framesUntil([&] { return GlobalClient->connectionState == 4 && manager().IsOpen("Game"); }));
        Interface& view = GlobalClient->interface;
        Entity* robot = GlobalClient->worldManager.FindEntityById(SampleGame::kRobot);
        ASSERT_NE(robot, nullptr);
        ASSERT_EQ(view.GetRobot(), robot);
        ASSERT_EQ(view.viewMode, Interface::kViewWorld);
        person = static_cast<const Person*>(robot);
    }

    // A click on the ground at the cell's centre.
    void clickCell(Cell cell)
    {
        int px = 0;
        int py = 0;
        ASSERT_TRUE(pixelOfCell(cell, px, py));
        ASSERT_TRUE(clickAt(px, py));
    }

    // Frames until the robot stands in the cell and the camera has followed.
    bool arrivesIn(Cell cell, std::vector<uint8_t>& picture)
    {
        return framesUntil([&] {
            picture = frame();
            return cellOf(person->GetPosition().x, person->GetPosition().y) == cell &&
                   person->GetAction().kind != PersonAction::kMove && centreToRobot(*person) < 60.0f;
        }, 800);
    }

    // The robot is drawn again at the centre and the ground moved under it.
    void expectWalkedPicture(const std::vector<uint8_t>& before, const std::vector<uint8_t>& after)
    {
        EXPECT_GT(drawn(after), kMainRoadWidth * kMainRoadHeight / 2);
        EXPECT_GT(robotPaintNearCentre(after), kRobotPixels);
        int changed = 0;
        for (size_t i = 0; i + 3 < after.size(); i += 4)
            changed += std::memcmp(&after[i], &before[i], 3) != 0 ? 1 : 0;
        EXPECT_GT(changed, kMainRoadWidth * kMainRoadHeight / 10);
    }

    // One frame of 40 ms: the X events, the network, the dialogs' tick, the
    // drawing.
    std::vector<uint8_t> frame() { return game::testing::NextFrame(fixture, clock); }
    template <class Done>
    bool framesUntil(Done done, int limit = 1500)
    {
        return game::testing::FramesUntil(fixture, clock, done, limit);
    }

    // xdotool's word; XTEST events reach the X server before it returns, and
    // the next frame's poll takes them.
    bool xdotool(const std::string& arguments)
    {
        const bool ok = std::system(("xdotool " + arguments).c_str()) == 0;
        frame();
        frame();
        return ok;
    }
    bool clickAt(int x, int y)
    {
        return xdotool("mousemove --window " + std::to_string(window) + " " + std::to_string(x) + " " +
                       std::to_string(y)) &&
               xdotool("click 1");
    }
    bool clickItem(DialogItem* item)
    {
        if (!item)
            return false;
        const DialogRect& rect = item->GetScreenRect();
        return clickAt(static_cast<int>(rect.x + rect.w / 2), static_cast<int>(rect.y + rect.h / 2));
    }

    DialogManager& manager() { return GlobalClient->dialogManager; }
    // The shown item of the name under the root, or null.
    DialogItem* shownItem(DialogItem* root, const std::string& name)
    {
        for (DialogItem* shown : game::testing::ShownItems(manager(), root)) {
            if (shown->name == name)
                return shown;
        }
        return nullptr;
    }
    // A walk of the robot to the cell, which the client asks for and the
    // server walks; the picture there.
    void walkTo(Cell target, std::vector<uint8_t>& picture)
    {
        ASSERT_NO_FATAL_FAILURE(clickCell(target));
        ASSERT_TRUE(arrivesIn(target, picture));
    }
    // A walk the interface orders itself, as a click on the cell would,
    // wherever the cell lies; the picture once the robot stands there.
    void orderWalkTo(Cell target, std::vector<uint8_t>& picture)
    {
        engine::Vec3 point;
        GlobalClient->worldManager.GetCurrentWorld()->GetLayerGrid().CellToWorld(target.first, target.second, point.x,
                                                                                 point.y);
        GlobalClient->interface.MoveToPoint(point);
        const auto at = [&] { return cellOf(person->GetPosition().x, person->GetPosition().y); };
        ASSERT_TRUE(arrivesIn(target, picture)) << "stands in " << at().first << " " << at().second;
    }
    // The open dialogs and the HUD's shown invitation panels.
    std::string openWindows()
    {
        std::string open = openDialogs();
        DialogItem* game = manager().IsOpen("Game") ? manager().GetDialogInfo("Game")->openRoot : nullptr;
        for (const char* panel : {"QueryPanel", "ClanPanel", "PartyPanel", "TradePanel"}) {
            if (game && shownItem(game, panel))
                open += std::string(panel) + " ";
        }
        return open;
    }
    static bool panelSliding()
    {
        const DlgWrk::MenuDataGameMain* hud = DlgWrk::MenuDataGameMainInstance;
        return hud && hud->data.commands.GetCurrentFrame();
    }
    // Each HUD button opens its window, which is drawn, and closes it again:
    // a second press, or the options' own "Close". What each opened.
    std::vector<std::string> openEveryHudWindow()
    {
        std::vector<std::string> opened;
        DialogItem* game = manager().GetDialogInfo("Game")->openRoot;
        EXPECT_NE(game, nullptr);
        const std::string before = openWindows();
        for (const char* button : kHudButtons) {
            SCOPED_TRACE(button);
            DialogItem* item = game ? shownItem(game, button) : nullptr;
            if (!item || !clickItem(item)) {
                ADD_FAILURE() << "no button";
                return opened;
            }
            // A panel slides in over its button, which takes clicks again
            // once the panel stands; each window is drawn a few times.
            EXPECT_TRUE(framesUntil([&] { return openWindows() != before && !panelSliding(); }, 30));
            for (int i = 0; i < 3; ++i)
                frame();
            opened.push_back(openWindows());
            if (manager().IsOpen("Options"))
                EXPECT_TRUE(clickItem(shownItem(manager().GetDialogInfo("Options")->openRoot, "Close")));
            else
                EXPECT_TRUE(clickItem(item));
            EXPECT_TRUE(framesUntil([&] { return openWindows() == before; }, 20)) << openWindows();
        }
        return opened;
    }
    // The names of the open dialogs, in the manager's order.
    std::string openDialogs()
    {
        std::string open;
        for (const auto& [name, info] : manager().GetDialogs()) {
            if (info->openRoot)
                open += name + " ";
        }
        return open;
    }
    MenuDataLogin& screen() { return *DlgWrk::MenuDataLoginInstance; }
    DialogItem* item(int32_t id) { return manager().FindItem(id); }
    DialogList* userList() { return static_cast<DialogList*>(item(screen().items.userList)); }

    // The ground point under the window's pixel, at the height of the
    // terrain there.
    bool groundAt(int x, int y, engine::Vec3& point)
    {
        const World* world = GlobalClient->worldManager.GetCurrentWorld();
        const ViewCamera& camera = GlobalClient->interface.camera;
        engine::Vec3 flat;
        if (!camera.ScreenToGround(kMainRoadWidth, kMainRoadHeight, x, y, 0.0f, flat))
            return false;
        const float z = world->GetTerrain().GetHeight(flat.x, flat.y);
        return camera.ScreenToGround(kMainRoadWidth, kMainRoadHeight, x, y, z, point);
    }
    Cell cellOf(float x, float y)
    {
        uint16_t cx = 0;
        uint16_t cy = 0;
        GlobalClient->worldManager.GetCurrentWorld()->GetLayerGrid().WorldToCell(engine::Vec2(x, y), cx, cy);
        return {cx, cy};
    }
    // The window pixel whose ground is nearest the cell's centre.
    bool pixelOfCell(Cell cell, int& px, int& py)
    {
        float cx = 0.0f;
        float cy = 0.0f;
        GlobalClient->worldManager.GetCurrentWorld()->GetLayerGrid().CellToWorld(cell.first, cell.second, cx, cy);
        float best = 1e30f;
        for (int y = 4; y < kMainRoadHeight; y += 4) {
            for (int x = 4; x < kMainRoadWidth; x += 4) {
                engine::Vec3 point;
                if (!groundAt(x, y, point))
                    continue;
                const float d = std::hypot(point.x - cx, point.y - cy);
                if (d < best) {
                    best = d;
                    px = x;
                    py = y;
                }
            }
        }
        return best < 30.0f;
    }
    // Where the player's click meets the ground, as the interface finds it:
    // the ray from the eye through the point under the pointer at the
    // robot's height, marched to the terrain.
    bool clickedGround(int x, int y, engine::Vec3& hit)
    {
        const ViewCamera& camera = GlobalClient->interface.camera;
        engine::Vec3 ground;
        if (!camera.ScreenToGround(kMainRoadWidth, kMainRoadHeight, x, y, person->GetAbsolutePosition().z, ground))
            return false;
        const engine::Vec3 eye(camera.eye[0], camera.eye[1], camera.eye[2]);
        engine::Vec3 ray = ground - eye;
        ray.normalize();
        return GlobalClient->worldManager.GetCurrentWorld()->GetTerrain().IntersectRay(eye, ray, hit) != 0.0f;
    }
    // What the sample server has said since the n-th line.
    std::vector<std::string> reportedSince(size_t n)
    {
        std::lock_guard<std::mutex> lock(reportMutex);
        return {reported.begin() + static_cast<std::ptrdiff_t>(std::min(n, reported.size())), reported.end()};
    }
    size_t reportedCount()
    {
        std::lock_guard<std::mutex> lock(reportMutex);
        return reported.size();
    }

    // How far the ground under the window's centre lies from the robot.
    float centreToRobot(const Person& robot)
    {
        engine::Vec3 centre;
        if (!groundAt(kMainRoadWidth / 2, kMainRoadHeight / 2, centre))
            return 1e30f;
        return std::hypot(centre.x - robot.GetPosition().x, centre.y - robot.GetPosition().y);
    }

    // What the terrain draws at a world point near the camera, unfogged.
    std::array<float, 3> groundColour(float x, float y)
    {
        const Terrain& terrain = GlobalClient->worldManager.GetCurrentWorld()->GetTerrain();
        const float cell = static_cast<float>(terrain.GetCellSize());
        const float u = (x - Terrain::kOrigin) / cell / static_cast<float>(terrain.GetSizeY());
        const float v = (y - Terrain::kOrigin) / cell / static_cast<float>(terrain.GetSizeX());
        const std::optional<engine::testing::Rgb> colour = engine::testing::sampleGroundColour(KORVANT_RESOURCES, u, v);
        if (!colour)
            ADD_FAILURE() << "the ground textures do not read";
        return colour.value_or(engine::testing::Rgb{});
    }
    // The mean colour of a square of the picture around (x, y) (window rows
    // from the top).
    std::array<float, 3> meanColour(const std::vector<uint8_t>& pixels, int x, int y, int half)
    {
        std::array<float, 3> sum{};
        int count = 0;
        for (int row = y - half; row < y + half; ++row) {
            for (int column = x - half; column < x + half; ++column) {
                const std::vector<uint8_t> p = fixture.pixelAt(pixels, column, kMainRoadHeight - 1 - row);
                for (int c = 0; c < 3; ++c)
                    sum[c] += static_cast<float>(p[c]);
                ++count;
            }
        }
        for (float& c : sum)
            c /= static_cast<float>(count);
        return sum;
    }

    void save(const std::vector<uint8_t>& pixels, const char* name)
    {
        game::testing::SaveFramePng(pixels, kMainRoadWidth, kMainRoadHeight, std::string(KORVANT_TEST_OUTPUT) + name);
    }

    // The pixels of the sample robot's paint near the window's centre, and
    // in the whole window.
    static int robotPaintNearCentre(const std::vector<uint8_t>& pixels)
    {
        return game::testing::CountSampleRobotPaint(pixels, kMainRoadWidth, kMainRoadHeight, kMainRoadWidth / 2, kMainRoadHeight / 2, kRobotSearch);
    }
    static int robotPaint(const std::vector<uint8_t>& pixels)
    {
        return game::testing::CountSampleRobotPaint(pixels, kMainRoadWidth, kMainRoadHeight, kMainRoadWidth / 2, kMainRoadHeight / 2, kMainRoadWidth);
    }

    // Pixels that differ from the clear (fog) colour.
    static int drawn(const std::vector<uint8_t>& pixels)
    {
        const float* fog = Toolkit().fogColor;
        int count = 0;
        for (size_t i = 0; i + 3 < pixels.size(); i += 4) {
            for (int c = 0; c < 3; ++c) {
                if (std::abs(static_cast<int>(pixels[i + c]) - static_cast<int>(fog[c] * 255.0f)) > 3) {
                    ++count;
                    break;
                }
            }
        }
        return count;
    }

    engine::testing::FakeClock clock;
    // Made before the window, which opens on it.
    engine::testing::OwnXDisplay display;
    DirectorGLFixture fixture{kMainRoadWidth, kMainRoadHeight, true};
    WorkingFolder working;
    GameTestServer server{kMainRoadPassword};
    SampleGame game{server};
    // The server the client logs in to.
    GameTestServer* playing = &server;
    game::testing::GatedMainScreen gated;
    unsigned long window = 0;
    const Person* person = nullptr;
    std::mutex reportMutex;
    std::vector<std::string> reported;
};

} // namespace

// The ground round the robot at the default camera shows its texture's
// colours: a patch of the window beside the robot, on open ground, is on
// average the ground texture's colour there after the terrain's lighting.
TEST_F(MainRoadGL, TheGroundRoundTheRobotShowsTheColourOfItsTexture)
{
    std::vector<uint8_t> picture;
    enterTheWorld(picture);
    if (HasFatalFailure())
        return;
    save(picture, "main-road-ground.png");
    // Grass right of the robot and above the road past it: clear of the
    // robot, its label, the lane to the cottage, the yard's wall and the HUD.
    constexpr int kPatchX = kMainRoadWidth * 17 / 20;
    constexpr int kPatchY = kMainRoadHeight * 23 / 60;
    constexpr int kHalf = 24;
    constexpr float kTolerance = 16.0f;
    engine::Vec3 ground;
    ASSERT_TRUE(groundAt(kPatchX, kPatchY, ground));
    const std::array<float, 3> expected = groundColour(ground.x, ground.y);
    const std::array<float, 3> drawn = meanColour(picture, kPatchX, kPatchY, kHalf);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(drawn[c], expected[c], kTolerance)
            << "channel " << c << ": drawn " << drawn[0] << " " << drawn[1] << " " << drawn[2] << ", texture "
            << expected[0] << " " << expected[1] << " " << expected[2];
    // Grass: green above red and blue.
    EXPECT_GT(drawn[1], drawn[0] + 20.0f);
    EXPECT_GT(drawn[1], drawn[2] + 20.0f);
}

// One name per thing, as the README tells them: the greeting names the
// account by its login, the list its hero, the window's title the hero
// (and its clan, which it has none of); the robot carries its hero's name,
// which its label and the hero panel show.
TEST_F(MainRoadGL, TheGreetingTheTitleAndTheLabelNameTheAccountTheHeroAndTheRobot)
{
    ASSERT_NO_FATAL_FAILURE(logIn(SampleGame::kLogin));
    ASSERT_TRUE(framesUntil([&] { return userList()->GetRowCount() == 1 && !screen().authPanelOpen; }));
    frame();
    const std::string console = item(screen().items.console)->AsText()->GetSourceText();
    EXPECT_NE(console.find(std::string("Welcome, ") + SampleGame::kLogin + "."), std::string::npos) << console;
    EXPECT_EQ(userList()->GetRowText(0), SampleGame::kHeroName);

    std::vector<uint8_t> picture;
    ASSERT_TRUE(clickItem(userList()->GetRowButton(0)));
    ASSERT_NO_FATAL_FAILURE(enterGame());
    ASSERT_TRUE(framesUntil([&] {
        picture = frame();
        return static_cast<const Robot*>(person)->GetOverlay() != nullptr;
    }, 200));
    EXPECT_EQ(X11WindowTitle(fixture.view()->getWindow()), std::string(SampleGame::kHeroName) + " ");
    EXPECT_EQ(static_cast<const Robot*>(person)->GetOverlay()->GetNameText(), SampleGame::kHeroName);

    // The HUD's hero button opens the hero panel, which names the hero.
    ASSERT_TRUE(clickItem(shownItem(manager().GetDialogInfo("Game")->openRoot, "HeroParams")));
    ASSERT_TRUE(framesUntil([&] { return manager().IsOpen("ParamsHero"); }, 100));
    frame();
    DialogItem* panel = manager().GetDialogInfo("ParamsHero")->openRoot->FindChild("MainPanel");
    DialogItem* name = panel ? panel->FindChild("HeroName") : nullptr;
    ASSERT_TRUE(name && name->AsText());
    EXPECT_EQ(StripTextMarkup(name->AsText()->GetShownText()), SampleGame::kHeroName);
}

// A click anywhere on the world at the default camera gets an answer: on
// walkable ground the robot walks there, along cells that can be walked
// (the server walks the path the client finds); beside the island, where
// the window shows the sea, or on the robot's own cell, the order stops
// it. Only a click whose ground lies under a house, a wall, a tree or the
// rocks (the cell they block, which the ray meets behind what is drawn)
// orders nothing, as the interface finds no path there; the window shows
// the object there, not ground. Every point of a 9 x 9 grid over the window
// but the HUD, in the Fast move type, where every order reaches the server;
// each point's click is followed by its mirror's through the window's
// middle, which walks the robot back near where it started, so that the
// clicks see the town round the start at the default camera.
TEST_F(MainRoadGL, EveryClickOnTheWorldWalksOrStopsAndNoWalkLeavesTheLand)
{
    std::vector<uint8_t> picture;
    enterTheWorld(picture);
    if (HasFatalFailure())
        return;
    save(picture, "main-road-town.png");
    Interface& view = GlobalClient->interface;
    ASSERT_TRUE(xdotool("key ctrl+t"));
    ASSERT_TRUE(framesUntil([&] { return view.speedMoveType == 1; }));
    LayerGrid& grid = GlobalClient->worldManager.GetCurrentWorld()->GetLayerGrid();
    const auto walkable = [&](int cx, int cy) {
        const uint32_t* word = cx < 0 || cy < 0 ? nullptr : grid.GetCell(static_cast<uint32_t>(cx), static_cast<uint32_t>(cy));
        return word && (*word & LayerGrid::kGround) != 0;
    };
    DialogItem* worldView = manager().GetDialogInfo("Game")->openRoot->FindChild("WorldView");
    ASSERT_NE(worldView, nullptr);
    // The island's beach reaches past the walk grid; the sea lies beyond it.
    const float gridX0 = static_cast<float>(grid.GetOriginX());
    const float gridY0 = static_cast<float>(grid.GetOriginY());
    const float gridX1 = gridX0 + static_cast<float>(grid.GetWidth());
    const float gridY1 = gridY0 + static_cast<float>(grid.GetHeight());
    constexpr float kBeachBeyond = 250.0f;
    constexpr float kSeaBeyond = 700.0f;
    // Standing in the cell, its walk answered.
    const auto standsIn = [&](Cell cell) {
        return framesUntil([&] {
            return cellOf(person->GetPosition().x, person->GetPosition().y) == cell &&
                   person->GetAction().kind != PersonAction::kMove && view.walkAnswerPending == 0;
        }, 400);
    };

    int walks = 0;
    int stops = 0;
    int onObjects = 0;
    for (int k = 0; k < 81; ++k) {
        const int point = k % 2 == 0 ? k / 2 : 80 - k / 2;
        const int x = kMainRoadWidth * (2 * (point % 9) + 1) / 18;
        const int y = kMainRoadHeight * (2 * (point / 9) + 1) / 18;
        SCOPED_TRACE(testing::Message() << "grid cell " << point % 9 << " " << point / 9 << " (column, row), clicked at "
                                        << x << " " << y);
        fixture.view()->onCursorMove(static_cast<float>(x), static_cast<float>(y));
        game::testing::StepFrame(fixture, clock);
        if (manager().FindItemAtCursor() != worldView)
            continue; // the HUD
        fixture.view()->onMouseButton(GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, 0);
        const std::vector<uint8_t> seen = frame();
        // What is drawn at the click: a few pixels up and left of it, clear of
        // the pointer's arrow, which points down and right from there.
        const std::array<float, 3> shown = meanColour(seen, x - 3, y - 3, 2);
        // Where the click, taken at the release, meets the ground: the
        // camera stands as the press's frame left it.
        engine::Vec3 hit;
        ASSERT_TRUE(clickedGround(x, y, hit)) << "the click meets no ground";
        const Cell own = cellOf(person->GetPosition().x, person->GetPosition().y);
        const uint32_t* word = grid.GetCellAtWorld(static_cast<int32_t>(hit.x), static_cast<int32_t>(hit.y));
        const Cell clicked = cellOf(hit.x, hit.y);
        const size_t orders = server.MessagesWithId(kMsgRobotWalk).size();
        const size_t said = reportedCount();
        fixture.view()->onMouseButton(GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE, 0);
        framesUntil([&] { return server.MessagesWithId(kMsgRobotWalk).size() > orders; }, 10);
        const std::vector<GameTestServer::Message> sent = server.MessagesWithId(kMsgRobotWalk);
        RobotWalkRequest order;
        const bool answered = sent.size() > orders && sent.back().Read(order);
        const Cell ordered{order.cellX, order.cellY};

        if (clicked == own && !answered && view.HasRouteTarget() && cellOf(view.routeTarget.x, view.routeTarget.y) == own) {
            // The robot's own cell, where its last walk ended: it stays.
        } else if (!word || *word == 0 || clicked == own) {
            // Beyond the walk grid, or the robot's own cell: stop.
            ++stops;
            ASSERT_TRUE(answered) << "no stop for ground at " << hit.x << " " << hit.y;
            EXPECT_EQ(ordered, Cell(0, 0));
            // Beyond the land the window shows the sea, no ground to walk on;
            // on the beach round the walk grid, sand.
            const float beyond = std::max({gridX0 - hit.x, hit.x - gridX1, gridY0 - hit.y, hit.y - gridY1});
            if (clicked != own && beyond > kSeaBeyond) {
                EXPECT_TRUE(shown[2] > shown[0] + 20.0f && shown[2] > shown[1])
                    << "ground drawn beyond the walk grid at " << hit.x << " " << hit.y << ": " << shown[0] << " "
                    << shown[1] << " " << shown[2];
            } else if (clicked != own && beyond < kBeachBeyond) {
                EXPECT_GT(shown[0], shown[2] + 20.0f) << "no sand beside the walk grid at " << hit.x << " " << hit.y
                                                      << ": " << shown[0] << " " << shown[1] << " " << shown[2];
            }
        } else if (!walkable(clicked.first, clicked.second)) {
            ++onObjects;
            EXPECT_FALSE(answered) << "an order for the blocked cell " << clicked.first << " " << clicked.second;
            // What the window shows there is not the ground under it.
            const std::array<float, 3> ground = groundColour(hit.x, hit.y);
            float apart = 0.0f;
            for (int c = 0; c < 3; ++c)
                apart = std::max(apart, std::fabs(shown[c] - ground[c]));
            EXPECT_GT(apart, 24.0f) << "ground drawn on the blocked cell " << clicked.first << " " << clicked.second;
        } else {
            ++walks;
            ASSERT_TRUE(answered) << "no walk to " << clicked.first << " " << clicked.second;
            EXPECT_EQ(ordered, clicked);
            ASSERT_TRUE(standsIn(ordered));
            // Every cell the server walked the robot through.
            for (const std::string& line : reportedSince(said)) {
                int cx = -1;
                int cy = -1;
                EXPECT_NE(line.rfind("refused", 0), 0u) << line;
                if (std::sscanf(line.c_str(), "robot %d %d", &cx, &cy) == 2) {
                    EXPECT_TRUE(walkable(cx, cy)) << "walked onto " << line;
                }
            }
        }
        ASSERT_TRUE(standsIn(cellOf(person->GetPosition().x, person->GetPosition().y)));
    }
    EXPECT_GT(walks, 20);
    EXPECT_GT(stops, 0);
    EXPECT_GT(onObjects, 0);
    RecordProperty("walks", walks);
    RecordProperty("stops", stops);
    RecordProperty("on_objects", onObjects);
}

// Where the HUD draws nothing the player sees the world, and a click there
// is a click on the world: every point of the window whose picture is the
// same with the HUD's items and without them finds the world view under the
// pointer, also with a zone's name and the zone indicators shown. The
// sample robot carries no weapon, so its two weapon slots at the bottom
// left are such places: a click on each walks the robot there.
TEST_F(MainRoadGL, AClickWhereTheHudDrawsNothingReachesTheWorld)
{
    std::vector<uint8_t> picture;
    enterTheWorldMovingFast(picture);
    if (HasFatalFailure())
        return;
    DialogItem* game = manager().GetDialogInfo("Game")->openRoot;
    DialogItem* worldView = game->FindChild("WorldView");
    ASSERT_NE(worldView, nullptr);
    const Robot* robot = static_cast<const Robot*>(person);
    ASSERT_EQ(robot->GetSlotItem(8), nullptr);
    ASSERT_EQ(robot->GetSlotItem(9), nullptr);

    // What the HUD also shows in play: a zone's name, and the zone
    // indicators lit, each dropped in to its place.
    DialogText* zoneName = game->FindChild("ZoneName")->AsText();
    ASSERT_NE(zoneName, nullptr);
    zoneName->SetReadyText("Old mine");
    zoneName->Relayout();
    SetItemVisible(zoneName, true);
    std::vector<std::pair<DialogItem*, int32_t>> lit;
    for (int i = 1; i <= 7; ++i) {
        DialogItem* zone = game->FindChild("Zone0" + std::to_string(i));
        ASSERT_NE(zone, nullptr);
        if (zone->IsVisible())
            continue;
        lit.emplace_back(zone, zone->y);
        zone->Show();
        zone->MoveBy(0, -zone->y, false);
    }

    // The same frame twice, the clock standing: with the HUD, and with the
    // world view alone.
    const std::vector<uint8_t> withHud = fixture.drawFrame();
    std::vector<std::pair<DialogItem*, uint32_t>> hidden;
    for (DialogItem* item : manager().GetDrawOrder()) {
        if (item != game && item != worldView && item->IsVisible() && manager().GetRootId(item->id) == game->id) {
            hidden.emplace_back(item, item->flags);
            item->flags &= ~DialogItem::kFlagVisible;
        }
    }
    const std::vector<uint8_t> worldAlone = fixture.drawFrame();
    for (const auto& [item, flags] : hidden)
        item->flags = flags;
    ASSERT_EQ(fixture.drawFrame(), withHud) << "the picture moves while the clock stands";
    save(withHud, "main-road-hud-over-world.png");

    // A point counts when the square round it is the world's alone.
    constexpr int kStep = 4;
    constexpr int kHalf = 2;
    const auto bare = [&](int x, int y) {
        for (int row = y - kHalf; row <= y + kHalf; ++row) {
            for (int column = x - kHalf; column <= x + kHalf; ++column) {
                const int bottomRow = kMainRoadHeight - 1 - row;
                if (fixture.pixelAt(withHud, column, bottomRow) != fixture.pixelAt(worldAlone, column, bottomRow))
                    return false;
            }
        }
        return true;
    };
    const engine::Vec2 pointer = manager().pointerUiPosition;
    int bareCount = 0;
    std::map<std::string, std::string> swallowed;
    for (int y = kHalf; y < kMainRoadHeight - kHalf; y += kStep) {
        for (int x = kHalf; x < kMainRoadWidth - kHalf; x += kStep) {
            if (!bare(x, y))
                continue;
            ++bareCount;
            manager().pointerUiPosition = manager().ScreenToUi(static_cast<float>(x), static_cast<float>(y));
            DialogItem* under = manager().FindItemAtCursor();
            if (under != worldView && under)
                swallowed.emplace(under->name, std::to_string(x) + " " + std::to_string(y));
        }
    }
    manager().pointerUiPosition = pointer;
    SetItemVisible(zoneName, false);
    for (const auto& [zone, y] : lit) {
        zone->MoveBy(0, y, false);
        zone->Hide();
    }
    EXPECT_GT(bareCount, kMainRoadWidth * kMainRoadHeight / (kStep * kStep) / 2);
    for (const auto& [name, at] : swallowed)
        ADD_FAILURE() << name << " takes the pointer where nothing is drawn, first at " << at;

    // A real click in the middle of each empty slot orders the walk to the
    // grass under it.
    LayerGrid& grid = GlobalClient->worldManager.GetCurrentWorld()->GetLayerGrid();
    for (const char* slot : {"Weapon1", "Weapon2"}) {
        SCOPED_TRACE(slot);
        DialogItem* item = game->FindChild(slot);
        ASSERT_NE(item, nullptr);
        const DialogRect& rect = item->GetScreenRect();
        const int x = static_cast<int>(rect.x + rect.w / 2);
        const int y = static_cast<int>(rect.y + rect.h / 2);
        engine::Vec3 hit;
        ASSERT_TRUE(clickedGround(x, y, hit));
        const Cell clicked = cellOf(hit.x, hit.y);
        const uint32_t* word = grid.GetCell(clicked.first, clicked.second);
        ASSERT_TRUE(word && (*word & LayerGrid::kGround) != 0) << "no grass under the slot";
        const size_t orders = server.MessagesWithId(kMsgRobotWalk).size();
        ASSERT_TRUE(clickAt(x, y));
        ASSERT_TRUE(framesUntil([&] { return server.MessagesWithId(kMsgRobotWalk).size() > orders; }, 20));
        RobotWalkRequest order;
        ASSERT_TRUE(server.MessagesWithId(kMsgRobotWalk).back().Read(order));
        EXPECT_EQ(Cell(order.cellX, order.cellY), clicked);
        ASSERT_TRUE(arrivesIn(clicked, picture));
    }
}

// In the Fast move type the server walks the path the client finds: an
// order for the cell beyond the house south of the start goes round the
// house, never through it.
TEST_F(MainRoadGL, TheServerWalksTheRobotRoundTheHouseNotThroughIt)
{
    std::vector<uint8_t> picture;
    enterTheWorldMovingFast(picture);
    if (HasFatalFailure())
        return;
    Interface& view = GlobalClient->interface;
    LayerGrid& grid = GlobalClient->worldManager.GetCurrentWorld()->GetLayerGrid();
    // The house stands on columns 11 to 14 of rows 5 and 6.
    const Cell beyond{kStartX, 4};
    ASSERT_EQ(*grid.GetCell(kStartX, 6) & LayerGrid::kGround, 0u);
    ASSERT_EQ(*grid.GetCell(kStartX, 5) & LayerGrid::kGround, 0u);
    engine::Vec3 point;
    grid.CellToWorld(beyond.first, beyond.second, point.x, point.y);
    const size_t said = reportedCount();
    view.MoveToPoint(point);
    RobotWalkRequest order;
    ASSERT_TRUE(framesUntil([&] { return server.WaitForRequest(order, 0, std::chrono::milliseconds(1)); }));
    EXPECT_EQ(Cell(order.cellX, order.cellY), beyond);
    std::vector<uint8_t> after;
    ASSERT_TRUE(arrivesIn(beyond, after));
    int steps = 0;
    for (const std::string& line : reportedSince(said)) {
        unsigned cx = 0;
        unsigned cy = 0;
        if (std::sscanf(line.c_str(), "robot %u %u", &cx, &cy) != 2)
            continue;
        ++steps;
        EXPECT_NE(*grid.GetCell(cx, cy) & LayerGrid::kGround, 0u) << "walked onto " << line;
    }
    // Straight down it would take four steps.
    EXPECT_GT(steps, 4);
}

// On each corner cell of the walk grid the robot stands on the beach: the
// ground the window shows round it, out to the far side of the cells beside
// its own, is land, not the sea (blue over red and green), on the sides
// beyond the grid too. The robot walks step by step (the Precise move
// type), as a walk order to the cell (0, 0) would stop it.
TEST_F(MainRoadGL, TheRobotStandsOnTheBeachAtEachCornerOfTheIsland)
{
    std::vector<uint8_t> picture;
    enterTheWorld(picture);
    if (HasFatalFailure())
        return;
    LayerGrid& grid = GlobalClient->worldManager.GetCurrentWorld()->GetLayerGrid();
    const auto lastX = static_cast<uint16_t>(grid.GetCellsX() - 1);
    const auto lastY = static_cast<uint16_t>(grid.GetCellsY() - 1);
    const float reach = 1.5f * static_cast<float>(grid.GetCellSize());
    for (const Cell& corner : {Cell{0, 0}, Cell{lastX, 0}, Cell{lastX, lastY}, Cell{0, lastY}}) {
        const std::string name = std::to_string(corner.first) + "-" + std::to_string(corner.second);
        SCOPED_TRACE("corner " + name);
        ASSERT_NO_FATAL_FAILURE(orderWalkTo(corner, picture));
        save(picture, ("main-road-corner-" + name + ".png").c_str());
        // The robot's paint, and its name and bars drawn over it, stand in
        // the ground's place round the robot's pixels.
        int left = kMainRoadWidth;
        int right = -1;
        int top = kMainRoadHeight;
        int bottom = -1;
        for (int y = kMainRoadHeight / 2 - kRobotSearch; y <= kMainRoadHeight / 2 + kRobotSearch; ++y) {
            for (int x = kMainRoadWidth / 2 - kRobotSearch; x <= kMainRoadWidth / 2 + kRobotSearch; ++x) {
                if (game::testing::IsSampleRobotPaint(fixture.pixelAt(picture, x, kMainRoadHeight - 1 - y).data())) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        }
        ASSERT_GE(right, left) << "no robot drawn";
        const auto overRobot = [&](int x, int y) {
            return x >= left - 24 && x <= right + 24 && y >= top - 32 && y <= bottom + 2;
        };
        int ground = 0;
        int sea = 0;
        for (int y = 0; y < kMainRoadHeight; y += 2) {
            for (int x = 0; x < kMainRoadWidth; x += 2) {
                engine::Vec3 at;
                if (overRobot(x, y) || !groundAt(x, y, at) ||
                    std::hypot(at.x - person->GetPosition().x, at.y - person->GetPosition().y) > reach)
                    continue;
                const std::vector<uint8_t> p = fixture.pixelAt(picture, x, kMainRoadHeight - 1 - y);
                ++ground;
                if (p[2] > p[0] + 20 && p[2] > p[1])
                    ++sea;
            }
        }
        EXPECT_GT(ground, 1000);
        EXPECT_EQ(sea, 0) << "of " << ground;
    }
}

// The ore vein east of the town, under the pointer of a robot that stands
// beside it: its label is drawn over it and names it as a player would,
// not by its prototype's identifier.
TEST_F(MainRoadGL, TheOreVeinUnderThePointerIsLabelledWithAPlayersName)
{
    std::vector<uint8_t> picture;
    enterTheWorld(picture);
    if (HasFatalFailure())
        return;
    Interface& view = GlobalClient->interface;
    World* world = GlobalClient->worldManager.GetCurrentWorld();
    const Deposit* vein = nullptr;
    for (size_t i = 0; i < world->GetEntities().GetSize() && !vein; ++i) {
        const Entity* entity = world->GetEntities().GetAt(i);
        if (entity && entity->IsA(Kind::kDeposit))
            vein = static_cast<const Deposit*>(entity);
    }
    ASSERT_NE(vein, nullptr);
    // Two cells west of it.
    const Cell at = cellOf(vein->GetPosition().x, vein->GetPosition().y);
    ASSERT_NO_FATAL_FAILURE(orderWalkTo({static_cast<uint16_t>(at.first - 2), at.second}, picture));

    float x = 0.0f;
    float y = 0.0f;
    float depth = 0.0f;
    ASSERT_TRUE(view.ProjectToScreen(vein->GetAbsolutePosition(), x, y, depth));
    ASSERT_TRUE(xdotool("mousemove --window " + std::to_string(window) + " " + std::to_string(static_cast<int>(x)) +
                        " " + std::to_string(static_cast<int>(y))));
    picture = frame();
    save(picture, "main-road-ore-vein.png");
    ASSERT_TRUE(vein->IsLabelDrawn());
    const std::string& name = vein->GetDisplayName();
    EXPECT_EQ(vein->GetLabelText().rfind(name + " ", 0), 0u) << vein->GetLabelText();
    EXPECT_TRUE(game::testing::IsPlayersName(name)) << name;
    // The label's white letters over the vein.
    engine::Vec3 top = vein->GetAbsolutePosition();
    top.z += Deposit::kLabelHeight;
    ASSERT_TRUE(view.ProjectToScreen(top, x, y, depth));
    int letters = 0;
    for (int row = static_cast<int>(y) - 10; row <= static_cast<int>(y) + 10; ++row) {
        for (int column = static_cast<int>(x) - 60; column <= static_cast<int>(x) + 60; ++column) {
            const std::vector<uint8_t> p = fixture.pixelAt(picture, column, kMainRoadHeight - 1 - row);
            letters += std::min({p[0], p[1], p[2]}) > 220 ? 1 : 0;
        }
    }
    EXPECT_GT(letters, 30);
}

// The panels a newcomer opens first agree with each other and with the
// sample data: the hero panel calls the hero's money by the word the clan
// screen uses for it, the robot panel names the robot's model and its
// class by two words, and the clan screen of a hero without a clan shows
// the emblem of no clan, a picture of an emblem's size, in the emblem's
// place.
TEST_F(MainRoadGL, TheHeroRobotAndClanScreensOfANewcomerAgreeWithEachOther)
{
    std::vector<uint8_t> picture;
    enterTheWorld(picture);
    if (HasFatalFailure())
        return;
    DialogItem* game = manager().GetDialogInfo("Game")->openRoot;
    // Frames until the dialog is open and its panel has come to rest.
    const auto arrived = [&](const char* dialog) {
        float last = -1.0f;
        int still = 0;
        return framesUntil([&] {
            DialogItem* root = manager().IsOpen(dialog) ? manager().GetDialogInfo(dialog)->openRoot : nullptr;
            DialogItem* panel = root ? root->FindChild("MainPanel") : nullptr;
            if (!panel)
                return false;
            still = panel->GetScreenRect().x == last ? still + 1 : 0;
            last = panel->GetScreenRect().x;
            return still >= 3;
        }, 200);
    };
    const auto shownText = [&](const char* dialog, const char* name) {
        DialogItem* item = manager().GetDialogInfo(dialog)->openRoot->FindChild("MainPanel")->FindChild(name);
        return item && item->AsText() ? StripTextMarkup(item->AsText()->GetShownText()) : std::string("(none)");
    };
    const auto lower = [](std::string text) {
        std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
        return text;
    };

    ASSERT_TRUE(clickItem(shownItem(game, "HeroParams")));
    ASSERT_TRUE(arrived("ParamsHero"));
    save(frame(), "main-road-hero-panel.png");
    const std::string money = shownText("ParamsHero", "MoneyLabel");
    EXPECT_NE(lower(manager().GetLocalization().Get("clan_enter_name")).find(lower(money)), std::string::npos) << money;

    ASSERT_TRUE(clickItem(shownItem(game, "RobotParams")));
    ASSERT_TRUE(framesUntil([&] { return !manager().IsOpen("ParamsHero"); }, 200));
    ASSERT_TRUE(arrived("ParamsRobot"));
    save(frame(), "main-road-robot-panel.png");
    const std::string model = shownText("ParamsRobot", "Name");
    const std::string robotClass = shownText("ParamsRobot", "Type");
    EXPECT_FALSE(model.empty());
    EXPECT_FALSE(robotClass.empty());
    EXPECT_NE(model, robotClass);
    ASSERT_TRUE(clickItem(shownItem(game, "RobotParams")));
    ASSERT_TRUE(framesUntil([&] { return !manager().IsOpen("ParamsRobot"); }, 200));

    ASSERT_TRUE(clickItem(shownItem(game, "ClanOpen")));
    ASSERT_TRUE(framesUntil([&] { return shownItem(game, "ClanScreen") != nullptr && !panelSliding(); }, 100));
    ASSERT_TRUE(clickItem(shownItem(game, "ClanScreen")));
    ASSERT_TRUE(framesUntil([&] { return manager().IsOpen("ClanMain"); }, 100));
    for (int i = 0; i < 3; ++i)
        frame();
    save(frame(), "main-road-clan.png");
    DialogItem* icon = manager().GetDialogInfo("ClanMain")->openRoot->FindChild("MainPanel")->FindChild("ClanIcon");
    ASSERT_NE(icon, nullptr);
    ASSERT_NE(icon->AsImage(), nullptr);
    const engine::Size emblem = icon->AsImage()->GetImages().GetImageSize();
    EXPECT_EQ(emblem.width, static_cast<float>(icon->w));
    EXPECT_EQ(emblem.height, static_cast<float>(icon->h));
}

TEST_F(MainRoadGL, AClickOnTheGroundWalksTheRobotInTheFastMoveType)
{
    std::vector<uint8_t> before;
    enterTheWorld(before);
    if (HasFatalFailure())
        return;
    save(before, "main-road-world.png");

    // Ctrl+T switches the player's move type to Fast.
    Interface& view = GlobalClient->interface;
    ASSERT_EQ(view.speedMoveType, 0);
    ASSERT_TRUE(xdotool("key ctrl+t"));
    ASSERT_TRUE(framesUntil([&] { return view.speedMoveType == 1; }));

    // A click on the ground two cells along x orders the walk there (201),
    // which the server confirms (115) and walks (104 per cell).
    const Cell target{static_cast<uint16_t>(kStartX + 2), kStartY};
    clickCell(target);
    if (HasFatalFailure())
        return;
    RobotWalkRequest order;
    ASSERT_TRUE(framesUntil([&] { return server.WaitForRequest(order, 0, std::chrono::milliseconds(1)); }));
    EXPECT_EQ(order.direction, RobotWalkRequest::kToCell);
    EXPECT_EQ(Cell(order.cellX, order.cellY), target);

    std::vector<uint8_t> after;
    ASSERT_TRUE(arrivesIn(target, after));
    save(after, "main-road-walked.png");
    expectWalkedPicture(before, after);
    EXPECT_EQ(server.MessagesWithId(kMsgRobotWalk).size(), 1u);
}

TEST_F(MainRoadGL, AClickOnTheGroundWalksTheRobotStepByStepInThePreciseMoveType)
{
    std::vector<uint8_t> before;
    enterTheWorld(before);
    if (HasFatalFailure())
        return;
    ASSERT_EQ(GlobalClient->interface.speedMoveType, 0);

    // Each step (201 with a direction) waits for the server's confirmation
    // (115) before the next one goes out.
    const Cell target{static_cast<uint16_t>(kStartX + 3), kStartY};
    clickCell(target);
    if (HasFatalFailure())
        return;
    std::vector<uint8_t> after;
    ASSERT_TRUE(arrivesIn(target, after)) << server.MessagesWithId(kMsgRobotWalk).size();
    save(after, "main-road-walked-precise.png");
    expectWalkedPicture(before, after);
    const std::vector<GameTestServer::Message> steps = server.MessagesWithId(kMsgRobotWalk);
    ASSERT_EQ(steps.size(), 3u);
    for (const GameTestServer::Message& message : steps) {
        RobotWalkRequest step;
        ASSERT_TRUE(message.Read(step));
        EXPECT_EQ(step.direction, 2); // +x
    }
}

// A whole session of the sample game in English, the shipped client's
// language where the system names none: what the chat and the HUD draw, and
// the screens each HUD button opens, carry no Cyrillic, from the world's
// first picture through a chat line said and answered and every HUD button
// pressed, each twice.
TEST_F(MainRoadGL, AnEnglishSessionDrawsNoCyrillicInTheChatTheHudOrTheScreensOfItsButtons)
{
    std::vector<uint8_t> picture;
    enterTheWorld(picture);
    if (HasFatalFailure())
        return;
    ASSERT_EQ(GlobalClient->dialogManager.GetLocalization().Get("hud_send"), "Send");
    // The help pages are asked of a port where nothing answers, not of the
    // site the settings name.
    GlobalClient->config.helpAddress = "https://127.0.0.1:1/faq/";
    const auto expectEnglish = [&](const std::string& when) {
        frame();
        for (const std::string& run : game::testing::CyrillicRuns(manager()))
            ADD_FAILURE() << when << ": " << run;
    };
    expectEnglish("in the world");

    // A chat line typed and sent comes back from the server.
    DialogItem* game = manager().GetDialogInfo("Game")->openRoot;
    ASSERT_TRUE(clickItem(game->FindChild("Chat")->FindChild("Message")));
    ASSERT_TRUE(xdotool("type --delay 1 hello"));
    ASSERT_TRUE(xdotool("key Return"));
    DialogText* chat = game->FindChild("Chat")->FindChild("ChatDisplay")->AsText();
    ASSERT_TRUE(framesUntil([&] { return chat->GetShownText().find("hello") != std::string::npos; }))
        << chat->GetShownText();
    expectEnglish("after a chat line");

    for (const char* button : kHudButtons) {
        DialogItem* item = shownItem(game, button);
        ASSERT_NE(item, nullptr) << button;
        const std::string before = openDialogs();
        for (int press = 1; press <= 2; ++press) {
            ASSERT_TRUE(clickItem(item)) << button;
            for (int i = 0; i < 10; ++i)
                frame();
            expectEnglish(std::string(button) + " pressed " + std::to_string(press) + " times");
        }
        // The second press closes what the first opened; the options cover
        // the whole window and hold the pointer until their own Close.
        if (std::string(button) != "Options") {
            EXPECT_EQ(openDialogs(), before) << button;
        }
    }
    save(frame(), "main-road-english.png");
}

TEST_F(MainRoadGL, ANewPlayerRegistersAHeroAndIsWelcomedOnceWhenTheGameOpens)
{
    // The account without a hero: the registration panel slides in with
    // the hero's name field focused.
    ASSERT_NO_FATAL_FAILURE(logIn(SampleGame::kNewLogin));
    ASSERT_TRUE(framesUntil([&] { return screen().regPanelOpen; }));
    EXPECT_EQ(userList()->GetRowCount(), 0);
    frame();
    ASSERT_TRUE(xdotool("type --delay 1 Rookie"));
    ASSERT_TRUE(clickItem(item(screen().items.createHero)));
    CreateHeroRequest created;
    ASSERT_TRUE(framesUntil([&] { return server.WaitForRequest(created, 0, std::chrono::milliseconds(1)); }));
    EXPECT_EQ(created.heroName, "Rookie");
    EXPECT_EQ(created.login, SampleGame::kNewLogin);
    ASSERT_NO_FATAL_FAILURE(enterGame());
    EXPECT_TRUE(server.MessagesWithId(kMsgLoginHero).empty());
    // The new hero enters under its own name.
    EXPECT_EQ(X11WindowTitle(fixture.view()->getWindow()), "Rookie ");

    // The welcome opens over the game and is drawn.
    Interface& view = GlobalClient->interface;
    ASSERT_TRUE(framesUntil([&] { return manager().IsOpen("StartMsg"); }, 5));
    EXPECT_EQ(view.newPlayerFlag, 0);
    const std::vector<uint8_t> welcome = frame();
    save(welcome, "main-road-welcome.png");
    DialogItem* text = manager().GetDialogInfo("StartMsg")->openRoot->FindChild("Menu");
    ASSERT_NE(text, nullptr);
    EXPECT_GT(game::testing::DifferingPixels(fixture, welcome, text), 100);

    // Escape closes it, and the game panel opening again welcomes no more.
    ASSERT_TRUE(xdotool("key Escape"));
    ASSERT_TRUE(framesUntil([&] { return !manager().IsOpen("StartMsg"); }));
    ASSERT_TRUE(manager().CloseDialog("Game"));
    ASSERT_TRUE(manager().OpenDialog("Game"));
    frame();
    frame();
    EXPECT_FALSE(manager().IsOpen("StartMsg"));
}

// The robot's life, energy and load bars at the top left, each a frame
// with its fill drawn from the left in proportion to the robot's values,
// as the sample server sends them; a low value still shows its frame.
TEST_F(MainRoadGL, TheHudDrawsTheRobotsBarsFilledInProportionToItsValues)
{
    std::vector<uint8_t> picture;
    enterTheWorld(picture);
    if (HasFatalFailure())
        return;
    const Entity* robot = GlobalClient->interface.GetRobot();
    ASSERT_NE(robot, nullptr);
    // A value over no limit shows an empty bar.
    const auto ratio = [](double value, double limit) { return limit > 0.0 ? value / limit : 0.0; };
    const double life = std::max(ratio(robot->GetParam(2), robot->ApplyModifiers(28, 0.0, 1)), 0.05);
    const double energy = ratio(robot->GetParam(8), robot->ApplyModifiers(27, 0.0, 1));
    const double load = ratio(robot->ApplyModifiers(25, 0.0, 1),
                              std::max(robot->ApplyModifiers(23, 0.0, 1), robot->ApplyModifiers(24, 0.0, 1)));
    picture = frame();
    save(picture, "main-road-hud-bars.png");

    DialogItem* game = manager().GetDialogInfo("Game")->openRoot;
    ASSERT_NE(game, nullptr);
    struct Bar {
        const char* name;
        double value;
    };
    for (const Bar& bar : {Bar{"RobotHP", life}, Bar{"RobotEnrg", energy}, Bar{"Capacity", load}}) {
        SCOPED_TRACE(bar.name);
        DialogItem* item = game->FindChild(bar.name);
        ASSERT_NE(item, nullptr);
        const DialogRect& rect = item->GetScreenRect();
        const int left = static_cast<int>(rect.x);
        const int width = static_cast<int>(rect.w);
        const int row = fixture.height() - 1 - static_cast<int>(rect.y + rect.h / 2);
        // The fill is bright; the frame's inside is near black and its
        // edge grey, whatever the world behind shows.
        int filled = 0;
        for (int x = left + 2; x < left + width - 2; ++x) {
            const std::vector<uint8_t> pixel = fixture.pixelAt(picture, x, row);
            if (std::max({pixel[0], pixel[1], pixel[2]}) > 0x90)
                ++filled;
        }
        const double expected = std::clamp(bar.value, 0.0, 1.0) * width;
        EXPECT_NEAR(filled, expected, 8.0) << bar.value;
        if (bar.value < 0.9) {
            const std::vector<uint8_t> inside = fixture.pixelAt(picture, left + width - 4, row);
            EXPECT_LT(std::max({inside[0], inside[1], inside[2]}), 0x48) << "no frame behind the fill";
        }
    }
    // The zone indicators that are off are hidden with their pictures, not
    // parked in sight.
    for (int i = 1; i <= 7; ++i) {
        DialogItem* zone = game->FindChild(("Zone0" + std::to_string(i)).c_str());
        ASSERT_NE(zone, nullptr);
        DialogItem* picture = zone->FindChild("Indicator");
        ASSERT_NE(picture, nullptr);
        if (zone->userPointer == nullptr) {
            EXPECT_FALSE(zone->IsVisible()) << i;
            EXPECT_FALSE(picture->IsVisible()) << i;
        }
    }
}

// A player who loses the server and logs in again plays a second session in
// the same process, with the same client: in each session the robot walks
// and every HUD window opens and closes; in between the server stops, the
// notice of the ended connection leaves the game for the start menu, and
// the login field offers the login last used. The sanitizers watch what
// the first session leaves behind.
TEST_F(MainRoadGL, APlayerWhoLosesTheServerLogsInAgainAndPlaysASecondSession)
{
    const Cell target{static_cast<uint16_t>(kStartX + 2), kStartY};
    std::vector<uint8_t> picture;
    enterTheWorld(picture);
    if (HasFatalFailure())
        return;
    const std::vector<uint8_t> firstEntry = picture;
    // The help pages are asked of a port where nothing answers.
    GlobalClient->config.helpAddress = "https://127.0.0.1:1/faq/";
    ASSERT_NO_FATAL_FAILURE(walkTo(target, picture));
    const std::vector<std::string> windows = openEveryHudWindow();
    ASSERT_EQ(windows.size(), std::size(kHudButtons));

    // The server goes; its notice comes up over the world, and its button
    // leaves the game for the start menu.
    Client* client = GlobalClient;
    server.Stop();
    ASSERT_TRUE(framesUntil([&] { return manager().IsOpen("Disconnect"); }));
    save(frame(), "main-road-disconnected.png");
    EXPECT_EQ(client->connectionState, 0);
    ASSERT_TRUE(clickItem(shownItem(manager().GetDialogInfo("Disconnect")->openRoot, "Ok")));
    ASSERT_TRUE(framesUntil([&] { return manager().IsOpen("StartMenu") && !manager().IsOpen("Disconnect"); }));
    EXPECT_FALSE(manager().IsOpen("Game"));
    EXPECT_EQ(client->worldManager.GetCurrentWorld(), nullptr);

    // The server is back, on a port of its own; the same player logs in
    // with the same client and enters the world again.
    GameTestServer again{kMainRoadPassword};
    SampleGame gameAgain{again};
    gameAgain.Play();
    ASSERT_TRUE(again.Start());
    playing = &again;
    ASSERT_NO_FATAL_FAILURE(logInFromTheStartMenu(SampleGame::kLogin));
    ASSERT_NO_FATAL_FAILURE(chooseTheHero(picture));
    EXPECT_EQ(GlobalClient, client);
    save(picture, "main-road-second-session.png");
    // The world looks as it did at the first entry: nothing of the first
    // session shows (a marker, a chat line, a window), give or take the
    // robot's idle motion.
    int changed = 0;
    for (size_t i = 0; i + 3 < picture.size() && i + 3 < firstEntry.size(); i += 4)
        changed += std::memcmp(&picture[i], &firstEntry[i], 3) != 0 ? 1 : 0;
    EXPECT_LT(changed, kMainRoadWidth * kMainRoadHeight / 200);
    std::vector<uint8_t> walked;
    ASSERT_NO_FATAL_FAILURE(walkTo(target, walked));
    expectWalkedPicture(picture, walked);
    EXPECT_EQ(openEveryHudWindow(), windows);
    again.Stop();
    playing = &server;
}

namespace {

// What takes the player's hero or robot away in the game: an entry whose
// hero is not in the world (the game still opens, with no hero), or the
// deletion of the robot or of the hero.
struct LostPlayer {
    const char* name;
    netkit::BitStream (*message)();
    // Whether the client shows the loss.
    bool (*shown)(Interface& view, int enteredBefore);
};

template <uint32_t kEntity>
netkit::BitStream DeletionOf()
{
    EntityDeletedMessage deleted;
    deleted.entityId = kEntity;
    netkit::BitStream out;
    deleted.Write(out);
    return out;
}

const LostPlayer kLostPlayers[] = {
    {"UnknownHero", [] { return game::testing::GameEntered(999999); },
     [](Interface& view, int enteredBefore) {
         return view.enteredGameCalls > enteredBefore && view.viewMode == Interface::kViewWorld
                && view.GetHeroHandle() == 0 && GlobalClient->dialogManager.IsOpen("Game");
     }},
    {"RobotDeleted", DeletionOf<SampleGame::kRobot>, [](Interface& view, int) { return view.GetRobot() == nullptr; }},
    {"HeroDeleted", DeletionOf<SampleGame::kHero>, [](Interface& view, int) { return view.GetHero() == nullptr; }},
};

void PrintTo(const LostPlayer& lost, std::ostream* out)
{
    *out << lost.name;
}

class MainRoadChatGL : public MainRoadGL, public ::testing::WithParamInterface<LostPlayer> {};

} // namespace

// The player's hero or robot goes; the keyboard still reaches the chat as
// it does with both: Return opens the input, the letters typed go into it,
// and Return sends the line to the server.
TEST_P(MainRoadChatGL, WithoutAHeroOrARobotReturnStillOpensTheChat)
{
    std::vector<uint8_t> picture;
    enterTheWorld(picture);
    if (HasFatalFailure())
        return;
    Interface& view = GlobalClient->interface;
    const int entered = view.enteredGameCalls;
    netkit::SystemAddress player;
    ASSERT_TRUE(server.WaitForClient(&player));
    ASSERT_TRUE(server.Send(GetParam().message(), player));
    ASSERT_TRUE(framesUntil([&] { return GetParam().shown(view, entered); }));
    DialogItem* game = manager().GetDialogInfo("Game")->openRoot;
    DialogItem* input = game ? game->FindChild("Chat")->FindChild("Message") : nullptr;
    ASSERT_NE(input, nullptr);
    ASSERT_NE(manager().focusedId, input->id) << "only Return may open the chat";

    ASSERT_TRUE(xdotool("key Return"));
    ASSERT_TRUE(xdotool("type --delay 1 spoken"));
    ASSERT_TRUE(xdotool("key Return"));
    EXPECT_TRUE(framesUntil([&] {
        for (const GameTestServer::Message& message : server.MessagesWithId(ChatRequest::kId)) {
            ChatRequest line;
            if (message.Read(line) && line.text == "spoken")
                return true;
        }
        return false;
    }, 300));
    save(frame(), (std::string("main-road-chat-") + GetParam().name + ".png").c_str());
}

INSTANTIATE_TEST_SUITE_P(Lost, MainRoadChatGL, ::testing::ValuesIn(kLostPlayers),
                         [](const ::testing::TestParamInfo<LostPlayer>& info) { return std::string(info.param.name); });
