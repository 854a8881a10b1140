// The robots' overhead display under the all-heads view: 200 robots standing
// on a grid around the player's robot (seen from 2000 up), half driven by players, half
// monsters, each laid out (relation, projection, label texts, the label
// mask's reservations) and queued, in turns with drawing the same labels and
// pictures at the same places with no layout at all: labels made once with
// the texts, fonts and colours the layout chose, picture commands filled
// once. Both sides clear the window, queue into the world render layers and
// submit them. Prints min / median / max of the layout / plain ratio (aim
// <= 1.5). Run under Xvfb with LP_NUM_THREADS=2.

#include "game/base/StringHash.h"
#include "game/client/Client.h"
#include "game/model/PlayerContext.h"
#include "game/model/PrototypesManager.h"
#include "game/model/Robot.h"
#include "game/model/RobotOverlay.h"
#include "game/render3d/FileBuffer.h"
#include "game/model/Nation.h"
#include "game/render3d/RenderLayers.h"
#include "game/render3d/TextLabel.h"
#include "game/render3d/ToolkitState.h"
#include "game/world/World.h"
#include "game/world/WorldManager.h"
#include "game/render3d/WorldOverlayDrawing.h"
#include "tools/prototypes/PrototypeWriter.h"

#include "engine/2d/Label.h"
#include "engine/base/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/GLCall.h"
#include "engine/renderer/QuadCommand.h"
#include "engine/renderer/Renderer.h"

#include "bench/FrameRuns.h"
#include "bench/PairReporter.h"
#include "bench/PairedRuns.h"
#include "bench/SceneWindow.h"

#include <benchmark/benchmark.h>
#include <tinyxml2.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#ifndef KORVANT_RESOURCES
#define KORVANT_RESOURCES "resources/"
#endif

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kRobots = 200;
// About 100 x 38 pixels for each head at this height: the names rarely
// overlap, and every robot stands within 1700 of the player's.
constexpr int kColumns = 10;
constexpr float kSpacingX = 300.0f;
constexpr float kSpacingY = 114.0f;
constexpr float kCameraHeight = 2000.0f;
constexpr int32_t kPilot = 3990;
constexpr int32_t kWalker = 90;
constexpr int32_t kMonster = 92;

// What the plain side draws: the same labels and pictures, placed once.
struct PlainSide {
    std::vector<std::unique_ptr<TextLabel>> labels;
    std::vector<std::unique_ptr<engine::QuadCommand>> pictures;
};

struct Bench {
    SceneWindow window;
    std::unique_ptr<Client> client;
    World* world = nullptr;
    std::vector<Robot*> robots;
    PlainSide plain;
    std::string error;
};

Bench& bench()
{
    static Bench b;
    return b;
}

void Clear()
{
    engine::glcall::clearColor(0.0f, 0.0f, 0.0f, 1.0f);
    engine::glcall::clear(GL_COLOR_BUFFER_BIT);
}

void LayoutFrame()
{
    Bench& b = bench();
    Clear();
    b.client->renderSettings.GetLabelMask().Clear();
    for (Robot* robot : b.robots)
        robot->UpdateOverlay(1);
    for (Robot* robot : b.robots)
        robot->BuildOverlay();
    SubmitWorldRenderGroups();
}

void PlainFrame()
{
    Bench& b = bench();
    Clear();
    for (const std::unique_ptr<TextLabel>& label : b.plain.labels)
        DrawLabelInWorldLayer(RobotOverlay::kLabelLayer, *label);
    for (const std::unique_ptr<engine::QuadCommand>& picture : b.plain.pictures)
        DrawQuadInWorldLayer(RobotOverlay::kImageLayer, *picture);
    SubmitWorldRenderGroups();
}

bool Fail(const std::string& error)
{
    bench().error = error;
    return false;
}

// A picture of the list in the rectangle, into a command of its own.
void AddPicture(ImageList* list, float x, float y, float width, float height)
{
    auto command = std::make_unique<engine::QuadCommand>();
    if (!list)
        return;
    list->SetRect(x, y, width, height);
    if (list->Draw(*command))
        bench().plain.pictures.push_back(std::move(command));
}

// The plain side's copies of what the layout drew.
void CopyLayout()
{
    Bench& b = bench();
    RenderSettings& settings = b.client->renderSettings;
    for (Robot* robot : b.robots) {
        const RobotOverlay* overlay = robot->GetOverlay();
        const RobotOverlayRules::Layout& at = overlay->GetLayout();
        if (at.name) {
            auto label = std::make_unique<TextLabel>();
            const bool driven = robot->HasPlayerFlag();
            CreateFontSetLabel(*label, driven ? settings.robotNameFontSet : settings.monsterNameFontSet);
            label->SetText(overlay->GetNameText());
            if (driven && label->GetLabel())
                label->GetLabel()->enableOutline(engine::Color4B(0, 0, 0, 255), 1);
            const SettingsColor& colour = settings.relationColors[static_cast<size_t>(overlay->GetNameColour())];
            label->SetColor(colour[0], colour[1], colour[2], colour[3]);
            label->SetPosition(at.nameAt.x, at.nameAt.y);
            b.plain.labels.push_back(std::move(label));
        }
        if (at.bar) {
            auto background = std::make_unique<engine::QuadCommand>();
            if (settings.DrawImage(at.barAt.x, at.barAt.y, settings.healthBarW, settings.healthBarH, *background))
                b.plain.pictures.push_back(std::move(background));
            AddPicture(&settings.healthBarFull, at.barAt.x, at.barAt.y, settings.healthBarW * overlay->GetBarRatio(),
                       settings.healthBarH);
        }
        if (at.nation) {
            Nation* nation = GetNation(robot->GetNation());
            AddPicture(nation ? nation->GetImage() : nullptr, at.nationAt.x, at.nationAt.y,
                       RobotOverlayRules::kPictureSize, RobotOverlayRules::kPictureSize);
        }
    }
}

bool Load()
{
    Bench& b = bench();
    if (!b.window.open("bench_robot_overlay", kWidth, kHeight, &b.error))
        return false;
    b.client = std::make_unique<Client>();
    GlobalClient = b.client.get();
    Client& client = *b.client;
    client.screenWidth = kWidth;
    client.screenHeight = kHeight;
    client.currentTime = 100000;
    client.dialogManager.Init();
    if (!client.dialogManager.LoadUi())
        return Fail("the sample interface did not load");
    RenderSettings& settings = client.renderSettings;
    if (!settings.Load())
        return Fail("the sample render settings did not load");
    // The sample interface names its fonts by the screens' sets.
    settings.robotNameFontSet = settings.monsterNameFontSet = settings.clanNameFontSet = "Default";
    // The toolkit, which gives the mask its size in the game, is not started.
    settings.GetLabelMask().Allocate(kWidth, kHeight);

    std::vector<uint8_t> bytes;
    std::string error;
    if (!BuildPrototypeFile({PrototypeRecord("Hero", kPilot, "Pilot").Set("flags", "0x1"),
                             PrototypeRecord("Robot", kWalker, "Walker").Set("flags", "0x201")
                                 .Set("max_durability", "200").Set("size", "10 10 40"),
                             PrototypeRecord("Robot", kMonster, "Monster").Set("flags", "0x1")
                                 .Set("max_durability", "200").Set("size", "10 10 40")},
                            bytes, error))
        return Fail(error);
    FileBuffer file;
    if (!file.Assign(bytes.data(), bytes.size()))
        return Fail("no prototype file");
    client.worldManager.GetPrototypes().Read(file);
    tinyxml2::XMLDocument nations;
    nations.Parse(R"(<Nations><Nation Id="0" Name="North" Shader="ui/icon"/></Nations>)");
    client.worldManager.GetNations().Load(nations.RootElement());
    if (!client.worldManager.LoadWorld("bench"))
        return Fail("no world");
    b.world = client.worldManager.GetCurrentWorld();

    // The player's robot in the middle, the others around it.
    auto* own = static_cast<Robot*>(b.world->CreateEntity(GetPrototypeById(kWalker), 0));
    auto* hero = static_cast<Active*>(b.world->CreateEntity(GetPrototypeById(kPilot), 0));
    if (!own || !hero)
        return Fail("no robot made");
    own->SetServerId(1);
    own->SetParam(Active::kParamDurability, 150.0, false);
    ItemPlace inRobot;
    inRobot.container = own->GetHandle();
    hero->SetPlace(inRobot);
    client.interface.SetHeroHandle(hero->GetHandle());
    b.robots.push_back(own);
    for (int i = 1; i < kRobots; ++i) {
        auto* robot =
            static_cast<Robot*>(b.world->CreateEntity(GetPrototypeById(i % 2 == 0 ? kWalker : kMonster), 0));
        if (!robot)
            return Fail("no robot made");
        robot->SetName("Robot " + std::to_string(i));
        robot->SetParam(Active::kParamDurability, 100.0, false);
        const float x = (static_cast<float>(i % kColumns) - (kColumns - 1) / 2.0f) * kSpacingX;
        const float y = (static_cast<float>(i / kColumns) - (kRobots / kColumns - 1) / 2.0f) * kSpacingY;
        robot->StorePosition({x, y, 0.0f});
        b.robots.push_back(robot);
    }

    client.interface.showHeadObjects = 1;
    ViewCamera& camera = client.interface.camera;
    camera.fieldOfView = 60.0f;
    camera.eye[2] = kCameraHeight;
    camera.forward[2] = -1.0f;
    camera.right[0] = 1.0f;
    camera.up[1] = 1.0f;
    Toolkit().nearDistance = 10.0f;
    Toolkit().farDistance = 100000.0f;

    LayoutFrame();
    CopyLayout();
    int names = 0;
    for (Robot* robot : b.robots)
        names += robot->GetOverlay()->GetLayout().name ? 1 : 0;
    if (names < kRobots / 2)
        return Fail("only " + std::to_string(names) + " names laid out");
    return true;
}

void BM_RobotOverlay(benchmark::State& state)
{
    Bench& b = bench();
    state.counters["labels"] = static_cast<double>(b.plain.labels.size());
    state.counters["pictures"] = static_cast<double>(b.plain.pictures.size());
    runFramePairs(state, b.error, [] { LayoutFrame(); }, [] { PlainFrame(); });
}

BENCHMARK(BM_RobotOverlay)->Apply(pairArgs);

} // namespace

int main(int argc, char** argv)
{
    keepFreedMemory();
    engine::FileUtils::getInstance()->setSearchPaths({KORVANT_RESOURCES});
    Load();
    if (!bench().error.empty())
        std::fprintf(stderr, "bench_robot_overlay: %s\n", bench().error.c_str());

    return runPairedBenchmarks(argc, argv, [](const PairReporter& reporter) {
        reporter.printRatio("the overhead display of 200 robots, all heads shown", "BM_RobotOverlay",
                            "layout and draw / draw alone (aim <= 1.5)", "layout", "plain");
        Bench& b = bench();
        if (b.window.director) {
            b.plain = PlainSide();
            b.robots.clear();
            GlobalClient = nullptr;
            b.client.reset();
            FreeWorldRenderGroups();
            b.window.director->end();
            b.window.director->mainLoop();
        }
    });
}
