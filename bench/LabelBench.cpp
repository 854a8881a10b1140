// Labels drawn the whole way a frame draws them (the scene's camera pass:
// visit, layout when dirty, commands, the renderer, GL), in milliseconds per
// frame: 200 TrueType labels interleaved with sprites (every label breaks
// the sprites' batch), and 500 labels whose text changes every frame (a new
// layout and new glyph quads each time). Run under Xvfb or on a display.

#include "bench/FrameRuns.h"
#include "bench/SceneWindow.h"
#include "engine/2d/Label.h"
#include "engine/2d/Scene.h"
#include "engine/2d/Sprite.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"
#include "engine/base/PoolManager.h"
#include "engine/platform/GLViewImpl.h"
#include "engine/renderer/Texture2D.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace engine;

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kInterleavedLabels = 200;
constexpr int kChangingLabels = 500;
constexpr int kSpriteSide = 16;
constexpr int kFontSize = 14;
const char* const kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A plain node that holds one benchmark's content.
class Group : public Node {
public:
    static Group* create()
    {
        auto* group = new Group;
        group->init();
        group->autorelease();
        return group;
    }
};

struct Bench {
    SceneWindow window;
    Group* interleaved = nullptr;
    Group* changing = nullptr;
    Texture2D* texture = nullptr;
    std::vector<Label*> changingLabels;
    std::string error;
};

Bench& bench()
{
    static Bench b;
    return b;
}

bool setUp()
{
    Bench& b = bench();
    if (!b.window.open("bench_labels", kWidth, kHeight, &b.error))
        return false;

    std::vector<uint8_t> texels(static_cast<size_t>(kSpriteSide) * kSpriteSide * 4, 200);
    b.texture = new Texture2D;
    if (!b.texture->initWithData(texels.data(), static_cast<int>(texels.size()), PixelFormat::RGBA8888, kSpriteSide,
                                 kSpriteSide, Size(kSpriteSide, kSpriteSide))) {
        b.error = "no texture";
        return false;
    }

    // A label, a sprite, a label, ...: the labels' commands cut the sprites
    // into short batches, as dialogs of text and pictures do.
    b.interleaved = Group::create();
    b.interleaved->retain();
    for (int i = 0; i < kInterleavedLabels; ++i) {
        const float x = static_cast<float>(40 + (i * 37) % (kWidth - 80));
        const float y = static_cast<float>(10 + (i * 23) % (kHeight - 20));
        Label* label = Label::createWithTTF("Label " + std::to_string(i), kFont, kFontSize);
        if (!label) {
            b.error = std::string("cannot load ") + kFont;
            return false;
        }
        label->setPosition(x, y);
        b.interleaved->addChild(label);
        Sprite* sprite = Sprite::createWithTexture(b.texture);
        sprite->setPosition(x + 30.0f, y);
        b.interleaved->addChild(sprite);
    }

    b.changing = Group::create();
    b.changing->retain();
    for (int i = 0; i < kChangingLabels; ++i) {
        Label* label = Label::createWithTTF("0", kFont, kFontSize);
        if (!label) {
            b.error = std::string("cannot load ") + kFont;
            return false;
        }
        label->setPosition(static_cast<float>(30 + (i * 41) % (kWidth - 60)),
                           static_cast<float>(10 + (i * 17) % (kHeight - 20)));
        b.changing->addChild(label);
        b.changingLabels.push_back(label);
    }
    PoolManager::getInstance()->getCurrentPool()->clear();
    return true;
}

void tearDown()
{
    Bench& b = bench();
    if (b.window.scene)
        b.window.scene->removeAllChildren();
    safeRelease(b.interleaved);
    safeRelease(b.changing);
    safeRelease(b.window.scene);
    safeRelease(b.texture);
    if (b.window.director) {
        b.window.director->end();
        b.window.director->mainLoop();
    }
    safeRelease(b.window.view);
    PoolManager::getInstance()->getCurrentPool()->clear();
}

// Shows one layer in the running scene.
void show(Group* layer)
{
    Scene* scene = bench().window.scene;
    if (layer->getParent() == scene)
        return;
    scene->removeAllChildren();
    scene->addChild(layer);
}

template <class Frame>
void runLabelFrames(benchmark::State& state, Frame frame)
{
    runFrames(state, bench().error, "cpu_ms", [] {}, frame);
}

void BM_LabelsAmongSprites(benchmark::State& state)
{
    show(bench().interleaved);
    runLabelFrames(state, [] { bench().window.drawFrame(); });
}

void BM_LabelsChangingText(benchmark::State& state)
{
    show(bench().changing);
    int frame = 0;
    runLabelFrames(state, [&frame] {
        ++frame;
        // Score-like texts: new digits every frame, now and then a longer one.
        for (size_t i = 0; i < bench().changingLabels.size(); ++i)
            bench().changingLabels[i]->setString(std::to_string((frame * 7 + static_cast<int>(i) * 13) % 100000));
        bench().window.drawFrame();
    });
}

BENCHMARK(BM_LabelsAmongSprites)->Apply(frameArgs);
BENCHMARK(BM_LabelsChangingText)->Apply(frameArgs);

} // namespace

int main(int argc, char** argv)
{
    keepFreedMemory();

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (!setUp())
        std::fprintf(stderr, "bench_labels: %s\n", bench().error.c_str());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    tearDown();
    return 0;
}
