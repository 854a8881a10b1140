// The in-game panel "Game" of the sample resources, fully open over an empty
// world view (the world pass left out: the view draws nothing), in turns
// with a frame of the same empty scene without the panel. The panel holds
// every item of its layout, twelve chat lines and both weapons; each of its
// frames runs the dialogs' tick pass (the panel's tick: bars, zones,
// compass, weapons, action button, keep-alive) and their draw pass, then the
// renderer. Prints min / median / max of the frame-time ratio, the CPU the
// panel adds per frame (counter "cpu_over_ms"; target: at most 2 ms), the
// dialog passes' own CPU time ("dialog_cpu_ms") and the renderer's draw
// calls per frame ("a_draws"). Run under Xvfb with LP_NUM_THREADS=2.

#include "game/client/Client.h"
#include "game/model/Active.h"
#include "game/model/Item.h"
#include "game/model/ItemPrototype.h"
#include "game/model/Kind.h"
#include "game/model/PrototypesManager.h"
#include "game/model/Robot.h"
#include "game/screens/MenuDataGameMain.h"
#include "game/ui/DialogItem.h"
#include "game/ui/DialogManager.h"
#include "game/ui/DialogText.h"
#include "game/client/Interface.h"
#include "game/world/World.h"
#include "game/world/WorldManager.h"

#include "engine/base/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/renderer/Renderer.h"

#include "bench/FrameRuns.h"
#include "bench/PairReporter.h"
#include "bench/PairedRuns.h"
#include "bench/SampleClient.h"
#include "bench/SceneWindow.h"

#include <benchmark/benchmark.h>

#include <chrono>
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
constexpr int kChatLines = 12;
constexpr int32_t kTickMs = 40;
// Past the sample set's prototypes, inside the store's range.
constexpr int32_t kWeaponPrototype = 3990;

struct Bench {
    SceneWindow window;
    std::unique_ptr<Client> client;
    std::string error;
    double dialogSeconds = 0.0;
    double dialogFrames = 0.0;
};

Bench& bench()
{
    static Bench b;
    return b;
}

// The player's hero in a robot of the sample set with a weapon in each
// weapon slot, and the panel open over them.
bool OpenPanel(Bench& b)
{
    b.client = MakeSampleClient("korvant-bench-hud", kWidth, kHeight, b.error);
    if (!b.client)
        return false;
    Client& client = *b.client;
    WorldManager& worlds = client.worldManager;
    SamplePlayer player;
    if (!PlaceSamplePlayer(client, player, b.error))
        return false;
    World* world = player.world;
    Robot* robot = player.robot;
    Active* hero = player.hero;
    robot->SetParam(2, 80.0, false);

    auto weapon = std::make_unique<ItemPrototype>();
    weapon->SetId(kWeaponPrototype);
    weapon->SetItemKind(ItemPrototype::kWeapon);
    weapon->SetWord(8, ItemPrototype::kPlasma);
    weapon->SetWord(11, 40);
    const ItemPrototype* weaponPrototype = weapon.get();
    if (!worlds.GetPrototypes().Store(std::move(weapon))) {
        b.error = "the weapon's prototype is not stored";
        return false;
    }
    for (int slot : {8, 9}) {
        auto* item = static_cast<Item*>(world->CreateEntity(weaponPrototype, 0));
        if (!item || !robot->DropItemToSlot(item, slot)) {
            b.error = "a weapon is not installed";
            return false;
        }
        item->SetMagazineCount(25);
    }

    Interface& view = client.interface;
    view.Reset();
    view.SetHeroHandle(hero->GetHandle());
    view.viewMode = Interface::kViewWorld;
    client.currentTime = 100000;
    client.gameClock = 100000;
    if (!client.dialogManager.OpenDialog("Game")) {
        b.error = "the panel does not open";
        return false;
    }
    DlgWrk::MenuDataGameMain* panel = DlgWrk::MenuDataGameMainInstance;
    // The world pass is left out: the world view draws nothing.
    if (DialogItem* worldView = client.dialogManager.FindItem(panel->gameDialog->id + 1))
        worldView->showWorker = nullptr;
    if (DialogText* chat = panel->chatDisplay ? panel->chatDisplay->AsText() : nullptr) {
        for (int i = 0; i < kChatLines; ++i) {
            chat->AppendNewLine();
            chat->AppendReadyText("[12:00] Pilot> a line of the chat, number " + std::to_string(i + 1));
        }
        chat->Relayout();
    }
    return true;
}

void DrawScene(bool withPanel)
{
    Bench& b = bench();
    engine::Director* director = b.window.director;
    engine::Renderer* renderer = director->getRenderer();
    renderer->clear();
    director->pushMatrix(engine::Director::MatrixStackType::MODELVIEW);
    renderer->clearDrawStats();
    b.window.scene->render(renderer);
    if (withPanel) {
        Client& client = *b.client;
        client.gameClock += kTickMs;
        client.currentTime += kTickMs;
        const auto begin = std::chrono::steady_clock::now();
        client.dialogManager.Update();
        client.dialogManager.Draw();
        b.dialogSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        b.dialogFrames += 1.0;
    }
    renderer->render();
    director->popMatrix(engine::Director::MatrixStackType::MODELVIEW);
}

void BM_HudFrame(benchmark::State& state)
{
    Bench& b = bench();
    b.dialogSeconds = 0.0;
    b.dialogFrames = 0.0;
    runFramePairs(state, b.error, [] { DrawScene(true); }, [] { DrawScene(false); });
    if (b.dialogFrames > 0.0)
        state.counters["dialog_cpu_ms"] = b.dialogSeconds * 1000.0 / b.dialogFrames;
}
BENCHMARK(BM_HudFrame)->Apply(pairArgs);

} // namespace

int main(int argc, char** argv)
{
    keepFreedMemory();
    engine::FileUtils::getInstance()->setSearchPaths({KORVANT_RESOURCES});
    Bench& b = bench();
    if (b.window.open("bench_hud_frame", kWidth, kHeight, &b.error))
        OpenPanel(b);
    if (!b.error.empty())
        std::fprintf(stderr, "bench_hud_frame: %s\n", b.error.c_str());
    return runPairedBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        reporter.printRatio("the HUD's frame", "BM_HudFrame", "HUD frame / empty frame", "hud", "empty");
        PairReporter::Spread dialog;
        if (reporter.spread("BM_HudFrame", "dialog_cpu_ms", &dialog))
            std::printf("the HUD's dialog passes: %.3f / %.3f / %.3f ms CPU per frame\n", dialog.min,
                        dialog.median, dialog.max);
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
