/*
 * Draws robot overlays in a real GL window and checks the pixels and layouts that come out. SetUp
 * builds a client with the sample fonts, pictures of plain colours, a prototype file written at
 * run time and one nation, then loads a world. Each test adds robots with AddRobot or
 * AddPlayerRobot, sets hover, selection or robot state, and calls Frame. Frame runs one scene
 * whose only node clears the label mask, updates and builds each listed robot's overlay and
 * submits the world render groups. The pixel helpers read that frame back with rows counted from
 * the window's top, the same direction as the layout's coordinates.
 */
#include "game/base/StringHash.h"
#include "game/client/Client.h"
#include "game/model/Hero.h"
#include "game/model/PlayerContext.h"
#include "game/model/PrototypesManager.h"
#include "game/model/Robot.h"
#include "game/model/RobotOverlay.h"
#include "game/model/SubjectEvents.h"
#include "game/render3d/FileBuffer.h"
#include "game/render3d/RenderLayers.h"
#include "game/render3d/SpriteSheetManager.h"
#include "game/world/World.h"
#include "game/world/WorldManager.h"

#include "engine/2d/Node.h"
#include "engine/2d/Scene.h"
#include "engine/base/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/renderer/Renderer.h"

#include "tests/game/model/OverheadView.h"
#include "tests/game/ui/WidgetGLFixture.h"
#include "tools/prototypes/PrototypeWriter.h"

#include <tinyxml2.h>

#include <functional>
#include <memory>

using game::testing::UiFixture;
using game::testing::WriteSolidPicture;

namespace {

// The window size comes from the overhead view, so the camera's projection and the row and column
// scans below agree on the same 800 x 600.
constexpr int kWidth = object_model_testing::OverheadView::kWidth;
constexpr int kHeight = object_model_testing::OverheadView::kHeight;
// The three ids appear both in the prototype file SetUp writes and in the AddRobot calls, so each
// lookup finds a record.
constexpr int32_t kPilot = 3990;
constexpr int32_t kOverlayWalker = 90;
constexpr int32_t kMonster = 92;
// The bar's size: 2 % of 200 is 4, below the 3 % floor of 6 pixels.
constexpr float kBarWidth = 200.0f;
// BarRow adds half of this height to the bar's top to land on its middle row.
constexpr float kBarHeight = 10.0f;

// Runs the overlay pass of the test's robots as the world's frame does.
class OverlayPass : public engine::Node {
public:
    // The callable is kept and run on every draw, so it reads whatever passRobots holds when
    // drawFrame is called.
    explicit OverlayPass(std::function<void()> pass)
        : _pass(std::move(pass))
    {
    }
    // The renderer, transform and flags are ignored; the pass draws only through the world render
    // groups it submits.
    void draw(engine::Renderer*, const engine::Mat4&, uint32_t) override { _pass(); }

private:
    std::function<void()> _pass;
};

// An 8-bit RGB target that PixelNear compares against, within its tolerance.
struct Colour {
    uint8_t r, g, b;
};

// The client's overhead display in a real 800 x 600 window: the interface's
// fonts from the sample resources, pictures of plain colours for the bar,
// its background and the nation, and a camera looking straight down at the
// origin from 1000 up, which puts a robot's head at the window's centre.
class RobotOverlayGL : public ::testing::Test {
protected:
    // These are the colours written into bar_back, bar_full, bar_small and flag. The yellow
    // bar_mid gets no constant because no test checks the middle picture.
    static constexpr Colour kBack = {128, 128, 128};
    static constexpr Colour kFull = {0, 255, 0};
    static constexpr Colour kSmall = {255, 0, 0};
    static constexpr Colour kFlag = {0, 0, 255};

    void SetUp() override
    {
        // Every later step needs the GL context, so the GL fixture comes first and the context
        // check directly after it.
        gl = std::make_unique<engine::testing::DirectorGLFixture>(kWidth, kHeight);
        KORVANT_REQUIRE_GL_CONTEXT(*gl);
        client = std::make_unique<Client>();
        // Points the global at this client; TearDown clears it before the client is freed.
        GlobalClient = client.get();
        ui = std::make_unique<UiFixture>(client->dialogManager);
        // The overlay's letters in the shipped Russian.
        tinyxml2::XMLDocument russian;
        russian.LoadFile(KORVANT_RESOURCES "ui/localization/ru.xml");
        client->dialogManager.GetLocalization().Load(russian);
        // The fixture's own manager took the picture list over.
        ImageList::SetInterfaceShaders(&client->dialogManager.GetShaders());
        // The fixture's directory is searched first, so the pictures and index written there are
        // found before the sample resources.
        engine::FileUtils::getInstance()->setSearchPaths({ui->dir.path(), KORVANT_RESOURCES});
        // Drops any sprite sheet manager that is still alive, so this test starts without one.
        SpriteSheetManager::DestroyInstance();
        WriteSolidPicture(ui->dir, "bar_full", 8, 8, kFull.r, kFull.g, kFull.b);
        WriteSolidPicture(ui->dir, "bar_mid", 8, 8, 255, 255, 0);
        WriteSolidPicture(ui->dir, "bar_small", 8, 8, kSmall.r, kSmall.g, kSmall.b);
        WriteSolidPicture(ui->dir, "bar_back", 8, 8, kBack.r, kBack.g, kBack.b);
        WriteSolidPicture(ui->dir, "flag", 8, 8, kFlag.r, kFlag.g, kFlag.b);
        // The five shaders are listed in this order. The colour checks rely on LoadResource(1),
        // (2) and (3) below picking bar_full, bar_mid and bar_small. The nation below refers to
        // its picture by the name "flag".
        ui->index = R"(<Dialogs RootDir="ui/d/"><GroupDialogs Name="Main"><NameFileInfo Value="group.xml"/></GroupDialogs></Dialogs>
<RectangleFiles><Resource Name="rects.xml"/></RectangleFiles>
<Shaders><Resource Name="bar_full"/><Resource Name="bar_mid"/><Resource Name="bar_small"/><Resource Name="flag"/><Resource Name="bar_back"/></Shaders>
<Fonts><Resource Name="ui/fonts.xml"/></Fonts>)";
        ASSERT_TRUE(ui->Load());
        // A fixed clock, so timings that depend on currentTime are the same on every run.
        client->currentTime = 100000;

        RenderSettings& settings = client->renderSettings;
        settings.robotNameFontSet = settings.monsterNameFontSet = "Default";
        settings.clanNameFontSet = settings.upgradeNameFontSet = "Default";
        settings.robotNameHeight = settings.monsterNameHeight = settings.clanNameHeight = 14.0f;
        settings.healthBarHeight = 6.0f;
        settings.healthBarW = kBarWidth;
        // A 200 x 10 bar centred on the head spans columns 300 to 499 of the 800 wide window.
        settings.healthBarH = kBarHeight;
        settings.healthBarFull.LoadResource(1);
        settings.healthBarMiddle.LoadResource(2);
        settings.healthBarSmall.LoadResource(3);
        // Every relation colour is set white first. Only the upgrade and monster entries then
        // differ, so the yellow and orange pixel tests can tell them from the other text.
        for (SettingsColor& colour : settings.relationColors)
            colour = {1.0f, 1.0f, 1.0f, 1.0f};
        settings.relationColors[RenderSettings::kUpgrade] = {1.0f, 1.0f, 1.0f, 0.0f};
        settings.relationColors[RenderSettings::kMonster] = {1.0f, 1.0f, 0.5f, 0.0f};
        view = std::make_unique<object_model_testing::OverheadView>(*client, 1000.0f);

        std::vector<uint8_t> bytes;
        std::string error;
        // Builds the prototype file in memory: the pilot hero, plus walker and monster robots,
        // both robots with a maximum durability of 200 and the same size. The walker and monster
        // differ only in their flags.
        ASSERT_TRUE(BuildPrototypeFile(
            {
                PrototypeRecord("Hero", kPilot, "Pilot").Set("flags", "0x1"),
                PrototypeRecord("Robot", kOverlayWalker, "Walker").Set("flags", "0x201").Set("max_durability", "200")
                    .Set("size", "10 10 10"),
                PrototypeRecord("Robot", kMonster, "Monster").Set("flags", "0x1").Set("max_durability", "200")
                    .Set("size", "10 10 10"),
            },
            bytes, error))
            << error;
        // The prototypes are read from the built bytes through a FileBuffer, with no file on disk.
        FileBuffer file;
        ASSERT_TRUE(file.Assign(bytes.data(), bytes.size()));
        client->worldManager.GetPrototypes().Read(file);
        tinyxml2::XMLDocument nations;
        // A single nation with id 0, drawn with the blue flag picture.
        nations.Parse(R"(<Nations><Nation Id="0" Name="North" Shader="flag"/></Nations>)");
        client->worldManager.GetNations().Load(nations.RootElement());
        ASSERT_TRUE(client->worldManager.LoadWorld("test"));
        world = client->worldManager.GetCurrentWorld();
        ASSERT_NE(world, nullptr);
    }

    void TearDown() override
    {
        // If the GL context never came up, SetUp stopped early and nothing here needs releasing in
        // order; the unique pointers free themselves.
        if (!gl || !gl->ok())
            return;
        view.reset();
        // Labels and sprites go while their GL context lives.
        ui.reset();
        GlobalClient = nullptr;
        client.reset();
        FreeWorldRenderGroups();
        SpriteSheetManager::DestroyInstance();
        gl.reset();
    }

    Robot* AddRobot(int32_t prototype, float x, float y)
    {
        // Durability starts at 200, the prototypes' maximum, so a fresh robot's bar is full.
        auto* robot = static_cast<Robot*>(world->CreateEntity(GetPrototypeById(prototype), 0));
        robot->StorePosition({x, y, 0.0f});
        robot->SetParam(Active::kParamDurability, 200.0, false);
        return robot;
    }

    // A walker with the interface's hero in it, far off to the side.
    Robot* AddPlayerRobot(float x, float y)
    {
        Robot* robot = AddRobot(kOverlayWalker, x, y);
        robot->SetServerId(7);
        // Placing the hero inside the walker and handing its handle to the interface makes this
        // walker the player's robot, as the all-heads test asserts through GetPlayerRobot.
        auto* hero = static_cast<Active*>(world->CreateEntity(GetPrototypeById(kPilot), 0));
        ItemPlace inRobot;
        inRobot.container = robot->GetHandle();
        hero->SetPlace(inRobot);
        client->interface.SetHeroHandle(hero->GetHandle());
        return robot;
    }

    // One frame of the robots' overlay pass on black.
    std::vector<uint8_t> Frame(const std::vector<Robot*>& robots)
    {
        engine::Director* director = gl->director();
        // The scene is built only on the first call; later calls just replace passRobots, which
        // the lambda reads at draw time.
        if (!sceneRunning) {
            director->getRenderer()->setClearColor(engine::Color4F(0.0f, 0.0f, 0.0f, 1.0f));
            director->setProjection(engine::Director::Projection::_2D);
            engine::Scene* scene = engine::Scene::create();
            auto* pass = new OverlayPass([this] {
                // Clearing the mask each frame stops space reserved in an earlier frame from
                // blocking this frame's elements.
                client->renderSettings.GetLabelMask().Clear();
                // Every robot is updated before any builds its overlay, and the render groups are
                // submitted once, after all of them.
                for (Robot* robot : passRobots)
                    robot->UpdateOverlay(1);
                for (Robot* robot : passRobots)
                    robot->BuildOverlay();
                SubmitWorldRenderGroups();
            });
            // The scene takes the node through addChild, so the creation reference is left to the
            // autorelease pool.
            pass->autorelease();
            scene->addChild(pass);
            director->runWithScene(scene);
            sceneRunning = true;
        }
        passRobots = robots;
        return gl->drawFrame();
    }

    std::vector<uint8_t> PixelAt(const std::vector<uint8_t>& frame, int x, int y) const
    {
        // The GL fixture counts rows from the bottom, so y is flipped; row 0 of the window reads
        // frame row 599.
        return gl->pixelAt(frame, x, kHeight - 1 - y);
    }

    // Pixels of the colour in a window row, and the first of them (-1 none).
    int CountInRow(const std::vector<uint8_t>& frame, int y, Colour colour, int* first = nullptr) const
    {
        int count = 0;
        if (first)
            *first = -1;
        // first is set at the first match only, giving the leftmost matching column; count covers
        // the whole row.
        for (int x = 0; x < kWidth; ++x) {
            if (game::testing::PixelNear(PixelAt(frame, x, y), colour.r, colour.g, colour.b)) {
                if (first && *first < 0)
                    *first = x;
                ++count;
            }
        }
        return count;
    }

    // Pixels in the window rectangle that pass the test.
    int CountIn(const std::vector<uint8_t>& frame, int left, int top, int right, int bottom,
                const std::function<bool(const std::vector<uint8_t>&)>& test) const
    {
        int count = 0;
        // The rectangle is clipped to the window, with left and top inclusive and right and bottom
        // exclusive.
        for (int y = std::max(top, 0); y < std::min(bottom, kHeight); ++y) {
            for (int x = std::max(left, 0); x < std::min(right, kWidth); ++x)
                count += test(PixelAt(frame, x, y)) ? 1 : 0;
        }
        return count;
    }

    // Against the black clear colour, any channel above 60 counts as drawn.
    static bool Lit(const std::vector<uint8_t>& pixel) { return pixel[0] > 60 || pixel[1] > 60 || pixel[2] > 60; }

    // The bar's middle row.
    int BarRow(const Robot& robot) const
    {
        // barAt.y is the bar's top; adding 5 and truncating gives its middle row.
        return static_cast<int>(robot.GetOverlay()->GetLayout().barAt.y + kBarHeight / 2.0f);
    }

    std::unique_ptr<engine::testing::DirectorGLFixture> gl;
    std::unique_ptr<Client> client;
    std::unique_ptr<UiFixture> ui;
    World* world = nullptr;
    // The robots the pass draws on the next frame, set by Frame just before it draws.
    std::vector<Robot*> passRobots;
    bool sceneRunning = false;
    std::unique_ptr<object_model_testing::OverheadView> view;
};

// A hovered robot at full durability gets a 200 pixel green bar starting at column 300 (400 -
// 100). At 4 of 200 the ratio would be 2 %. It is raised to the 3 % floor, so 6 red pixels start
// at column 300 and about 194 grey pixels follow.
TEST_F(RobotOverlayGL, TheBarFillsByDurabilityDownToThreePercent)
{
    Robot* robot = AddRobot(kOverlayWalker, 0.0f, 0.0f);
    client->interface.hoveredEntity = robot->GetHandle();

    std::vector<uint8_t> frame = Frame({robot});
    ASSERT_TRUE(robot->GetOverlay()->GetLayout().bar);
    // The head projects to the window's centre: the bar is centred there.
    EXPECT_NEAR(robot->GetOverlay()->GetLayout().barAt.x, 400.0f - kBarWidth / 2.0f, 1.0f);
    int first = -1;
    EXPECT_NEAR(CountInRow(frame, BarRow(*robot), kFull, &first), kBarWidth, 1.0);
    EXPECT_NEAR(first, 300, 1);

    // 2 % of its durability: a fill of 3 % of the width in the small picture,
    // the background behind the rest.
    robot->SetParam(Active::kParamDurability, 4.0, false);
    frame = Frame({robot});
    EXPECT_FLOAT_EQ(robot->GetOverlay()->GetBarRatio(), 0.03f);
    EXPECT_EQ(CountInRow(frame, BarRow(*robot), kFull), 0);
    EXPECT_NEAR(CountInRow(frame, BarRow(*robot), kSmall, &first), 0.03 * kBarWidth, 1.0);
    EXPECT_NEAR(first, 300, 1);
    EXPECT_NEAR(CountInRow(frame, BarRow(*robot), kBack), 0.97 * kBarWidth, 2.0);
}

// Hovered, the walker shows its name but no counters line until its upgrade counter variables are
// set.
TEST_F(RobotOverlayGL, TheCountersLineFollowsTheNameOnlyWhenACounterIsSet)
{
    Robot* robot = AddRobot(kOverlayWalker, 0.0f, 0.0f);
    client->interface.hoveredEntity = robot->GetHandle();
    const auto yellow = [](const std::vector<uint8_t>& pixel) {
        return pixel[0] > 150 && pixel[1] > 150 && pixel[2] < 90;
    };

    std::vector<uint8_t> frame = Frame({robot});
    const RobotOverlayRules::Layout& layout = robot->GetOverlay()->GetLayout();
    ASSERT_TRUE(layout.name);
    EXPECT_FALSE(layout.counters);
    EXPECT_EQ(robot->GetOverlay()->GetCountersText(), "");
    const int nameTop = static_cast<int>(layout.nameAt.y);
    // No yellow anywhere in a band from just above the name's top to 20 rows below it.
    EXPECT_EQ(CountIn(frame, 0, nameTop - 2, kWidth, nameTop + 20, yellow), 0);

    robot->GetVariables().Set(StringHash("use_max_upgrade_health"), 2);
    robot->GetVariables().Set(StringHash("use_max_upgrade_shield"), 1);
    frame = Frame({robot});
    ASSERT_TRUE(layout.counters);
    // Two counters are set, so the line holds their letters and counts in the fixed order.
    EXPECT_EQ(robot->GetOverlay()->GetCountersText(), " Х2П1");
    // In the upgrade colour, right of the name on its line.
    const int nameRight = static_cast<int>(layout.countersAt.x);
    EXPECT_GT(CountIn(frame, nameRight, nameTop - 2, nameRight + 60, nameTop + 20, yellow), 10);
    // The yellow starts no further left than the counters' x, so the counters sit after the name.
    EXPECT_EQ(CountIn(frame, 0, nameTop - 2, nameRight - 1, nameTop + 20, yellow), 0);

    // A robot that players do not drive has no counters line.
    Robot* monster = AddRobot(kMonster, 0.0f, 0.0f);
    // The monster gets a counter too, which shows that its prototype and not the missing variables
    // keeps the line off.
    monster->GetVariables().Set(StringHash("use_max_upgrade_health"), 2);
    client->interface.hoveredEntity = monster->GetHandle();
    Frame({monster});
    EXPECT_FALSE(monster->GetOverlay()->GetLayout().counters);
}

TEST_F(RobotOverlayGL, AMoveOfLessThanAPixelKeepsTheLastPosition)
{
    Robot* robot = AddRobot(kOverlayWalker, 0.0f, 0.0f);
    client->interface.hoveredEntity = robot->GetHandle();
    // The exact bytes of the whole frame are kept, so any change of even one pixel fails the
    // comparison below.
    const std::vector<uint8_t> before = Frame({robot});
    int first = -1;
    CountInRow(before, BarRow(*robot), kFull, &first);

    // About half a pixel at this distance: the same picture.
    robot->StorePosition({1.0f, 1.0f, 0.0f});
    EXPECT_TRUE(Frame({robot}) == before);

    // Four units move it by about two pixels.
    robot->StorePosition({4.0f, 0.0f, 0.0f});
    const std::vector<uint8_t> after = Frame({robot});
    int moved = -1;
    CountInRow(after, BarRow(*robot), kFull, &moved);
    // Four units give about two pixels, so the bar's first column moves by 2 or 3.
    EXPECT_GE(moved, first + 2);
    EXPECT_LE(moved, first + 3);
}

TEST_F(RobotOverlayGL, AStealthedRobotShowsOnlyUnderTheMouse)
{
    Robot* robot = AddRobot(kOverlayWalker, 0.0f, 0.0f);
    // Selection alone is enough for an unstealthed robot to draw, giving over 100 lit pixels
    // against the empty frame.
    client->interface.selectedHandle = robot->GetHandle();
    const std::vector<uint8_t> empty = Frame({});
    EXPECT_GT(CountIn(Frame({robot}), 0, 0, kWidth, kHeight, Lit), 100);

    robot->SetStealth(true);
    // With stealth on, the selected robot's frame is identical to the frame with no robots, and no
    // layout is made.
    EXPECT_TRUE(Frame({robot}) == empty);
    EXPECT_FALSE(robot->GetOverlay()->IsLaidOut());

    client->interface.hoveredEntity = robot->GetHandle();
    const std::vector<uint8_t> hovered = Frame({robot});
    EXPECT_TRUE(robot->GetOverlay()->IsLaidOut());
    EXPECT_GT(CountIn(hovered, 0, 0, kWidth, kHeight, Lit), 100);
}

TEST_F(RobotOverlayGL, UnderTheAllHeadsViewAFarMonsterLosesItsNameAndNation)
{
    // Turns on the view that shows every head.
    client->interface.showHeadObjects = 1;
    Robot* monster = AddRobot(kMonster, 0.0f, 0.0f);
    const auto orange = [](const std::vector<uint8_t>& pixel) {
        return pixel[0] > 150 && pixel[1] > 40 && pixel[1] < 180 && pixel[2] < 60;
    };
    const auto blue = [](const std::vector<uint8_t>& pixel) {
        return pixel[2] > 200 && pixel[0] < 40 && pixel[1] < 40;
    };
    const struct {
        float playerX;
        bool shown;
    } cases[] = {{1700.0f, true}, {1701.0f, false}, {-1701.0f, false}};
    Robot* player = AddPlayerRobot(0.0f, 0.0f);
    ASSERT_EQ(GetPlayerRobot(), player);
    for (const auto& c : cases) {
        player->StorePosition({c.playerX, 0.0f, 0.0f});
        const std::vector<uint8_t> frame = Frame({monster});
        const RobotOverlayRules::Layout& layout = monster->GetOverlay()->GetLayout();
        EXPECT_EQ(layout.name, c.shown) << c.playerX;
        EXPECT_EQ(layout.nation, c.shown) << c.playerX;
        // The name in the monster colour and the nation's picture, above the
        // head (no bar under this rule).
        EXPECT_FALSE(layout.bar);
        // Rows 0 to 299 lie above the head at the window's centre, where the name and the nation
        // stack.
        EXPECT_EQ(CountIn(frame, 0, 0, kWidth, 300, orange) > 10, c.shown) << c.playerX;
        EXPECT_EQ(CountIn(frame, 0, 0, kWidth, 300, blue) > 100, c.shown) << c.playerX;
    }

    // A driven robot keeps both at any distance.
    Robot* walker = AddRobot(kOverlayWalker, 0.0f, 0.0f);
    Frame({walker});
    EXPECT_TRUE(walker->GetOverlay()->GetLayout().name);
    EXPECT_TRUE(walker->GetOverlay()->GetLayout().nation);
}

} // namespace
