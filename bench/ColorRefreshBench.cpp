// The colour editor's refresh ("Color" of the sample resources open on a
// robot wearing seven 64 x 64 stencils): the slot rows, the seven stencils
// turned, placed and blended into the 256 x 256 layer, the selected
// stencil's picture and swatches, and the two 256 x 256 uploads (the flat
// layer's texture and the preview's "ui/color/blend3d"), in turns with those
// two uploads alone. Prints min / median / max of the time ratio (target: at
// most 3) with the load average. Run under Xvfb with LP_NUM_THREADS=2.

#include "game/client/Client.h"
#include "game/model/Active.h"
#include "game/model/EntityPrototype.h"
#include "game/model/Kind.h"
#include "game/model/Person.h"
#include "game/model/PrototypesManager.h"
#include "game/model/Robot.h"
#include "game/screens/ColorLayer.h"
#include "game/screens/MenuDataColorMain.h"
#include "game/ui/DialogEvents.h"
#include "game/ui/DialogImage.h"
#include "game/ui/DialogItem.h"
#include "game/ui/DialogManager.h"
#include "game/client/Interface.h"
#include "game/render3d/ResourceRegistry.h"
#include "game/render3d/ToolkitTextures.h"
#include "game/world/World.h"
#include "game/world/WorldManager.h"

#include "engine/2d/Sprite.h"
#include "engine/base/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/renderer/Texture2D.h"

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
// The sample star stencil, whose size 2 is 64 x 64.
constexpr uint32_t kStar = 1600;
// Seven stencils are placed on the robot, and OpenEditor only succeeds if the editor then shows
// exactly this many slots.
constexpr int kStencils = 7;

// Holds the state the run shares: OpenEditor fills it once, each round of Refresh and UploadsAlone
// reads it, and main tears it down. The error field keeps the first failure message, which main
// prints and runFramePairs receives.
struct Bench {
    SceneWindow window;
    std::unique_ptr<Client> client;
    std::string error;
    DialogItem* root = nullptr;
    // The texture behind the current sprite of the editor's flat layer image; both sides of the
    // pair write to it.
    engine::Texture2D* blend = nullptr;
    // A copy of the editor's layer, taken once after it opens, so the baseline uploads the same
    // pixels in every round.
    std::vector<uint8_t> layer;
};

// A function-local static, so main and the benchmark share one instance.
Bench& bench()
{
    static Bench b;
    return b;
}

// The registry is set and loaded and the player placed before the parts are set, and the parts are
// set before the dialog opens, so that the checks after opening see the seven stencils. Each
// failure sets error and returns false.
bool OpenEditor(Bench& b)
{
    b.client = MakeSampleClient("korvant-bench-color", kWidth, kHeight, b.error);
    if (!b.client)
        return false;
    Client& client = *b.client;
    SetResourceRegistry(&client.resourceRegistry);
    client.resourceRegistry.Load();
    SamplePlayer player;
    if (!PlaceSamplePlayer(client, player, b.error))
        return false;
    Robot* robot = player.robot;
    Active* hero = player.hero;
    std::vector<ModelPart> parts;
    // For part i, i = 6 gives offsets 180, 180, a first byte of 180 and i % 4 = 2; the offsets
    // step by 30 from 0 to 180, and every part uses size 2.
    for (int i = 0; i < kStencils; ++i) {
        const auto at = static_cast<int16_t>(i * 30);
        parts.push_back(ModelPart{kStar, static_cast<uint8_t>(30 * i), 120, 200, at, at, static_cast<uint8_t>(i % 4), 2});
    }
    robot->SetModelParts(parts);

    Interface& view = client.interface;
    view.Reset();
    view.SetHeroHandle(hero->GetHandle());
    view.viewMode = Interface::kViewWorld;
    if (!client.dialogManager.OpenDialog("Color") || !DlgWrk::MenuDataColorMainInstance) {
        b.error = "the colour editor does not open";
        return false;
    }
    DlgWrk::MenuDataColorMain& s = *DlgWrk::MenuDataColorMainInstance;
    b.root = s.root;
    DialogImage* flat = s.items.modelBlend ? s.items.modelBlend->AsImage() : nullptr;
    engine::Sprite* sprite = flat ? flat->GetImages().GetCurrentImage() : nullptr;
    b.blend = sprite ? sprite->getTexture() : nullptr;
    b.layer = s.layer;
    size_t drawn = 0;
    // Steps through the fourth byte of each 4-byte pixel and counts the non-zero ones; a count of
    // 0 means no stencil reached the layer.
    for (size_t at = 3; at < b.layer.size(); at += 4)
        drawn += b.layer[at] != 0 ? 1 : 0;
    if (!b.blend || s.slots.size() != kStencils || drawn == 0) {
        b.error = "the editor shows no layer";
        return false;
    }
    return true;
}

void Refresh()
{
    // The refresh event goes to the editor's root item, which drives the whole refresh being
    // measured.
    bench().root->Call(kEventRefresh);
}

void UploadsAlone()
{
    Bench& b = bench();
    // The first of the two uploads the refresh also makes, both from the stored layer of
    // kColorLayerSide squared pixels.
    b.blend->updateWithData(b.layer.data(), 0, 0, kColorLayerSide, kColorLayerSide);
    CreateTextureFromPixels("ui/color/blend3d", b.layer.data());
}

void BM_ColorRefresh(benchmark::State& state)
{
    runFramePairs(state, bench().error, [] { Refresh(); }, [] { UploadsAlone(); });
}
BENCHMARK(BM_ColorRefresh)->Apply(pairArgs);

} // namespace

int main(int argc, char** argv)
{
    keepFreedMemory();
    engine::FileUtils::getInstance()->setSearchPaths({KORVANT_RESOURCES});
    Bench& b = bench();
    // The editor is opened only once the window is open; on any failure the benchmarks still run
    // with error set.
    if (b.window.open("bench_color_refresh", kWidth, kHeight, &b.error))
        OpenEditor(b);
    if (!b.error.empty())
        std::fprintf(stderr, "bench_color_refresh: %s\n", b.error.c_str());
    return runPairedBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        reporter.printRatio("the colour refresh", "BM_ColorRefresh", "refresh / two uploads", "refresh", "uploads");
        // Dialogs are destroyed and GlobalClient is cleared before the client is reset.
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
