// Labels drawn the whole way a frame draws them (the scene's camera pass:
// visit, layout when dirty, commands, the renderer, GL), in milliseconds per
// frame: 200 TrueType labels interleaved with sprites (every label breaks
// the sprites' batch), and 500 labels whose text changes every frame (a new
// layout and new glyph quads each time). Run under Xvfb or on a display.

#include "engine/2d/Label.h"
#include "engine/2d/Scene.h"
#include "engine/2d/Sprite.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"
#include "engine/base/PoolManager.h"
#include "engine/platform/GLCall.h"
#include "engine/platform/GLViewImpl.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"

#include <GLFW/glfw3.h>
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <chrono>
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
    GLViewImpl* view = nullptr;
    Director* director = nullptr;
    Scene* scene = nullptr;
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
    if (!glfwInit()) {
        b.error = "glfwInit failed";
        return false;
    }
    glfwDefaultWindowHints();
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    b.view = GLViewImpl::create("bench_labels", Rect(0, 0, kWidth, kHeight), 1.0f);
    if (!b.view) {
        b.error = "no GL window (is a display or Xvfb running?)";
        return false;
    }
    b.view->retain();
    glfwSwapInterval(0);

    b.director = Director::getInstance();
    b.director->setOpenGLView(b.view);
    b.director->setProjection(Director::Projection::_2D);
    b.scene = Scene::create();
    b.scene->retain();
    b.director->runWithScene(b.scene);
    b.director->setNextScene();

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
    if (b.scene)
        b.scene->removeAllChildren();
    safeRelease(b.interleaved);
    safeRelease(b.changing);
    safeRelease(b.scene);
    safeRelease(b.texture);
    if (b.director) {
        b.director->end();
        b.director->mainLoop();
    }
    safeRelease(b.view);
    PoolManager::getInstance()->getCurrentPool()->clear();
}

// Shows one layer in the running scene.
void show(Group* layer)
{
    Bench& b = bench();
    if (layer->getParent() == b.scene)
        return;
    b.scene->removeAllChildren();
    b.scene->addChild(layer);
}

// The running scene's pass, as the director's frame runs it.
void engineFrame()
{
    Bench& b = bench();
    Renderer* renderer = b.director->getRenderer();
    renderer->clear();
    b.director->pushMatrix(Director::MatrixStackType::MODELVIEW);
    renderer->clearDrawStats();
    b.scene->render(renderer);
    renderer->render();
    b.director->popMatrix(Director::MatrixStackType::MODELVIEW);
}

// Frame time includes the driver finishing the frame; "cpu_ms" is the time
// until the last GL call returned.
template <class Frame>
void runFrames(benchmark::State& state, Frame frame)
{
    Bench& b = bench();
    if (!b.error.empty()) {
        state.SkipWithError(b.error.c_str());
        return;
    }
    double cpuSeconds = 0.0;
    uint64_t draws = 0;
    for (auto _ : state) {
        const uint64_t drawsBefore = glcall::drawCallCount();
        const auto begin = std::chrono::steady_clock::now();
        frame();
        const auto submitted = std::chrono::steady_clock::now();
        glcall::finish();
        cpuSeconds += std::chrono::duration<double>(submitted - begin).count();
        draws += glcall::drawCallCount() - drawsBefore;
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["cpu_ms"] = cpuSeconds * 1000.0 / frames;
    state.counters["draw_calls"] = static_cast<double>(draws) / frames;
}

void BM_LabelsAmongSprites(benchmark::State& state)
{
    show(bench().interleaved);
    runFrames(state, [] { engineFrame(); });
}

void BM_LabelsChangingText(benchmark::State& state)
{
    show(bench().changing);
    int frame = 0;
    runFrames(state, [&frame] {
        ++frame;
        // Score-like texts: new digits every frame, now and then a longer one.
        for (size_t i = 0; i < bench().changingLabels.size(); ++i)
            bench().changingLabels[i]->setString(std::to_string((frame * 7 + static_cast<int>(i) * 13) % 100000));
        engineFrame();
    });
}

void frameArgs(benchmark::internal::Benchmark* b)
{
    b->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
}

BENCHMARK(BM_LabelsAmongSprites)->Apply(frameArgs);
BENCHMARK(BM_LabelsChangingText)->Apply(frameArgs);

} // namespace

int main(int argc, char** argv)
{
    // Keep freed memory in the process: a frame's allocations must not turn
    // into system calls.
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
    mallopt(M_MMAP_THRESHOLD, 256 * 1024 * 1024);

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
