// The world map "GlobalMap" of the sample resources, open on the sample
// world with 1,000 party members inside its window, in turns with a frame of
// 1,000 engine sprites of the same marker picture over the same map picture.
// Each map frame runs the dialogs' tick pass (the party request pacing, the
// drag check) and their draw pass: the picture, the markers rebuilt ten
// times a second of the client's clock and queued every frame, the view
// point. Prints min / median / max of the frame-time ratio (target: at most
// 1.5), the CPU the map adds per frame ("cpu_over_ms") and the renderer's
// draw calls per frame ("a_draws"). Run under Xvfb with LP_NUM_THREADS=2.

#include "game/client/Client.h"
#include "game/model/Active.h"
#include "game/model/EntityPrototype.h"
#include "game/model/Kind.h"
#include "game/model/PrototypesManager.h"
#include "game/model/Robot.h"
#include "game/screens/GlobalMap.h"
#include "game/ui/DialogManager.h"
#include "game/client/Interface.h"
#include "game/render3d/RenderSettings.h"
#include "game/render3d/SpriteSheetManager.h"
#include "game/world/World.h"
#include "game/world/WorldManager.h"

#include "engine/2d/Sprite.h"
#include "engine/base/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/renderer/Renderer.h"

#include "bench/FrameRuns.h"
#include "bench/PairReporter.h"
#include "bench/PairedRuns.h"
#include "bench/SampleClient.h"
#include "bench/SceneWindow.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#ifndef KORVANT_RESOURCES
#error "KORVANT_RESOURCES names the sample resources"
#endif

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kMembers = 1000;
constexpr int32_t kTickMs = 40;
constexpr int32_t kMarkerSide = 8;

struct Bench {
    SceneWindow window;
    std::unique_ptr<Client> client;
    std::vector<engine::Sprite*> sprites;
    engine::Sprite* picture = nullptr;
    std::string error;
};

Bench& bench()
{
    static Bench b;
    return b;
}

// A spread of the members over the map's window, 40 x 25 of them, in the
// four crime colours of the player's nation.
void placeMembers(Interface& view, const engine::Vec3& centre)
{
    view.partyMarkers.clear();
    for (int i = 0; i < kMembers; ++i) {
        PartyMarker member;
        member.name = "Member " + std::to_string(i);
        member.iconKind = i % 4;
        member.nation = 1;
        // 18 map pixels apart: within the 760 x 506 window around the robot.
        member.x = static_cast<int32_t>(centre.x) + ((i % 40) - 20) * 18 * 128;
        member.y = static_cast<int32_t>(centre.y) + ((i / 40) - 12) * 18 * 128;
        view.partyMarkers.push_back(member);
    }
}

// The player's robot in the sample world and the map open over it.
bool openMap(Bench& b)
{
    b.client = MakeSampleClient("korvant-bench-map", kWidth, kHeight, b.error);
    if (!b.client)
        return false;
    Client& client = *b.client;
    SamplePlayer player;
    if (!PlaceSamplePlayer(client, player, b.error))
        return false;
    World* world = player.world;
    Robot* robot = player.robot;
    Active* hero = player.hero;
    robot->SetParam(Active::kParamNation, 1.0, false);

    Interface& view = client.interface;
    view.Reset();
    view.SetHeroHandle(hero->GetHandle());
    view.viewMode = Interface::kViewWorld;
    client.currentTime = 100000;
    client.gameClock = 100000;
    placeMembers(view, robot->GetPosition());
    if (!client.dialogManager.OpenDialog("GlobalMap")) {
        b.error = "the map does not open";
        return false;
    }

    // The baseline: the same picture under as many sprites of the marker's
    // picture, spread as the members are.
    const MapMarkerStyle& style = client.renderSettings.mapMarkers[RenderSettings::kMarkerPlayerClean];
    engine::Sprite* marker = style.image.GetCurrentImage();
    b.picture = SpriteSheetManager::GetInstance()->CreateSprite(world->GetGlobalMap().mapFolder);
    if (!marker || !b.picture) {
        b.error = "the marker's or the map's picture does not load";
        return false;
    }
    b.picture->retain();
    b.picture->setPosition(engine::Vec2(kWidth / 2.0f, kHeight / 2.0f));
    b.picture->setScale(1024.0f / b.picture->getContentSize().width);
    for (int i = 0; i < kMembers; ++i) {
        engine::Sprite* sprite = engine::Sprite::createWithTexture(marker->getTexture());
        sprite->retain();
        sprite->setPosition(engine::Vec2(static_cast<float>(40 + (i % 40) * 18), static_cast<float>(60 + (i / 40) * 18)));
        sprite->setScale(static_cast<float>(kMarkerSide) / sprite->getContentSize().width);
        sprite->setColor(engine::Color3B(240, 240, 240));
        b.sprites.push_back(sprite);
    }
    return true;
}

void mapFrame()
{
    Bench& b = bench();
    engine::Director* director = b.window.director;
    engine::Renderer* renderer = director->getRenderer();
    renderer->clear();
    director->pushMatrix(engine::Director::MatrixStackType::MODELVIEW);
    b.window.scene->render(renderer);
    Client& client = *b.client;
    client.gameClock += kTickMs;
    client.currentTime += kTickMs;
    client.dialogManager.Update();
    client.dialogManager.Draw();
    renderer->render();
    director->popMatrix(engine::Director::MatrixStackType::MODELVIEW);
}

void spriteFrame()
{
    Bench& b = bench();
    engine::Director* director = b.window.director;
    engine::Renderer* renderer = director->getRenderer();
    renderer->clear();
    director->pushMatrix(engine::Director::MatrixStackType::MODELVIEW);
    b.window.scene->render(renderer);
    const engine::Mat4& modelView = director->getMatrix(engine::Director::MatrixStackType::MODELVIEW);
    b.picture->visit(renderer, modelView, 1);
    for (engine::Sprite* sprite : b.sprites)
        sprite->visit(renderer, modelView, 1);
    renderer->render();
    director->popMatrix(engine::Director::MatrixStackType::MODELVIEW);
}

void BM_GlobalMapFrame(benchmark::State& state)
{
    runFramePairs(state, bench().error, mapFrame, spriteFrame);
    state.counters["markers"] = static_cast<double>(GlobalMapMarkers::Instance().GetMarkers().size());
}
BENCHMARK(BM_GlobalMapFrame)->Apply(pairArgs);

} // namespace

int main(int argc, char** argv)
{
    keepFreedMemory();
    engine::FileUtils::getInstance()->setSearchPaths({KORVANT_RESOURCES});
    Bench& b = bench();
    if (b.window.open("bench_global_map", kWidth, kHeight, &b.error))
        openMap(b);
    if (!b.error.empty())
        std::fprintf(stderr, "bench_global_map: %s\n", b.error.c_str());
    return runPairedBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        reporter.printRatio("the world map's frame", "BM_GlobalMapFrame", "map frame / 1,000 sprites", "map",
                            "sprites");
        for (engine::Sprite* sprite : b.sprites)
            sprite->release();
        b.sprites.clear();
        if (b.picture)
            b.picture->release();
        if (b.client) {
            b.client->dialogManager.DestroyAll();
            GlobalClient = nullptr;
            b.client.reset();
        }
        if (b.window.director) {
            b.window.director->end();
            b.window.director->mainLoop();
        }
    });
}
