// 10,000 Sprite nodes of one texture in a running scene, drawn the whole way
// a frame draws them (the scene's camera pass: visit, node transforms,
// triangles commands, the renderer's batches, GL), in turns with two
// hand-written baselines of the same placed quads, which must draw the same
// picture: a raw GL batch (one buffer upload, one glDrawElements) and one
// client-side vertex array drawn with one call. A second engine side turns
// every sprite a little each frame, so every node transform is rebuilt too,
// and a last case times the scene's visit alone (no GL). Prints min / median
// / max of the ratios over the runs and the engine's CPU over the raw batch
// (targets: still sprites at most 1.1x the raw batch with at most 1.5 ms of
// engine CPU, turning ones at most 2.5 ms, the scene at most 1.3x the
// client-side array). Run under Xvfb or on a display.

#include "bench/FrameRuns.h"
#include "bench/PairReporter.h"
#include "bench/RawQuadBatch.h"
#include "bench/SceneWindow.h"
#include "engine/2d/Camera.h"
#include "engine/2d/Scene.h"
#include "engine/2d/Sprite.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"
#include "engine/base/PoolManager.h"
#include "engine/platform/GLViewImpl.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/Types.h"

#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace engine;

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kSprites = 10000;
constexpr int kSpriteSide = 16;

struct Bench {
    SceneWindow window;
    Texture2D* texture = nullptr;
    std::vector<Sprite*> sprites;
    // The sprites' quads as the screen shows them, for the raw batch.
    std::vector<V3F_C4B_T2F_Quad> placedQuads;
    RawQuadBatch raw;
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
    if (!b.window.open("bench_sprites", kWidth, kHeight, &b.error))
        return false;

    std::vector<uint8_t> texels(static_cast<size_t>(kSpriteSide) * kSpriteSide * 4);
    for (size_t i = 0; i < texels.size(); ++i)
        texels[i] = static_cast<uint8_t>(i * 7);
    b.texture = new Texture2D;
    if (!b.texture->initWithData(texels.data(), static_cast<int>(texels.size()), PixelFormat::RGBA8888, kSpriteSide,
                                 kSpriteSide, Size(kSpriteSide, kSpriteSide))) {
        b.error = "no texture";
        return false;
    }

    // A spread of sprites over the window, each placed and turned its own way.
    for (int i = 0; i < kSprites; ++i) {
        Sprite* sprite = Sprite::createWithTexture(b.texture);
        sprite->setPosition(static_cast<float>(8 + (i * 13) % (kWidth - 16)),
                            static_cast<float>(8 + (i * 7) % (kHeight - 16)));
        sprite->setRotation(static_cast<float>(i % 360));
        sprite->setColor(Color3B(static_cast<uint8_t>(i), static_cast<uint8_t>(i * 7), 200));
        b.window.scene->addChild(sprite);
        b.sprites.push_back(sprite);
    }
    PoolManager::getInstance()->getCurrentPool()->clear();

    for (Sprite* sprite : b.sprites)
        appendPlacedQuads(sprite->getNodeToWorldTransform(), &sprite->getQuad(), 1, &b.placedQuads);

    b.raw.init(kSprites);
    return true;
}

void tearDown()
{
    Bench& b = bench();
    b.raw.release();
    if (b.window.director) {
        b.window.director->end();
        b.window.director->mainLoop();
    }
    safeRelease(b.window.scene);
    safeRelease(b.texture);
    safeRelease(b.window.view);
    PoolManager::getInstance()->getCurrentPool()->clear();
}

void engineFrame()
{
    bench().window.drawFrame();
}

GLProgram* spriteProgram()
{
    return GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP)
        ->getGLProgram();
}

// The same quads, placed once, written directly against GL.
void rawFrame()
{
    Bench& b = bench();
    b.window.director->getRenderer()->clear();
    // The sprites' own blending.
    b.raw.begin(spriteProgram(), b.sprites.front()->getBlendFunc(), b.placedQuads);
    GL::bindTexture2D(b.texture->getName());
    b.raw.draw(0, kSprites);
    b.raw.end();
}

// The same quads from client memory in one call.
void clientArrayFrame()
{
    Bench& b = bench();
    b.window.director->getRenderer()->clear();
    GL::bindTexture2D(b.texture->getName());
    b.raw.drawClientSide(spriteProgram(), b.sprites.front()->getBlendFunc(), b.placedQuads);
}

// Every sprite a degree further, then the frame.
void turningFrame()
{
    static float angle = 0.0f;
    angle += 1.0f;
    for (Sprite* sprite : bench().sprites)
        sprite->setRotation(angle);
    engineFrame();
}

// What a frame leaves on the screen.
template <class Frame>
std::vector<uint8_t> picture(Frame frame)
{
    frame();
    return bench().window.pixels();
}

// Every side must draw the very same picture for the comparisons to hold.
bool samePictures()
{
    const std::vector<uint8_t> engine = picture(engineFrame);
    return engine == picture(rawFrame) && engine == picture(clientArrayFrame);
}

void BM_StillSprites(benchmark::State& state)
{
    runFramePairs(state, bench().error, engineFrame, rawFrame);
}

void BM_TurningSprites(benchmark::State& state)
{
    runFramePairs(state, bench().error, turningFrame, rawFrame);
    // Back where the baselines have them.
    for (size_t i = 0; i < bench().sprites.size(); ++i)
        bench().sprites[i]->setRotation(static_cast<float>(i % 360));
}

void BM_StillSpritesAgainstClientArray(benchmark::State& state)
{
    runFramePairs(state, bench().error, engineFrame, clientArrayFrame);
}

void BM_RawBatchAgainstClientArray(benchmark::State& state)
{
    runFramePairs(state, bench().error, rawFrame, clientArrayFrame);
}

// Only the scene's visit: node transforms and the sprites' commands, no GL.
void BM_EngineVisitOnly(benchmark::State& state)
{
    Bench& b = bench();
    Renderer* renderer = b.window.director->getRenderer();
    runFrames(state, b.error, [&b, renderer] {
        Camera::visitingCamera = b.window.scene->getDefaultCamera();
        b.window.director->pushMatrix(Director::MatrixStackType::MODELVIEW);
        b.window.scene->visit(renderer, Mat4::IDENTITY, 0);
        b.window.director->popMatrix(Director::MatrixStackType::MODELVIEW);
        Camera::visitingCamera = nullptr;
        renderer->clean();
    });
}

BENCHMARK(BM_StillSprites)->Apply(pairArgs);
BENCHMARK(BM_TurningSprites)->Apply(pairArgs);
BENCHMARK(BM_StillSpritesAgainstClientArray)->Apply(pairArgs);
BENCHMARK(BM_RawBatchAgainstClientArray)->Apply(pairArgs);
BENCHMARK(BM_EngineVisitOnly)->Apply(pairArgs);

} // namespace

int main(int argc, char** argv)
{
    keepFreedMemory();

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (!setUp())
        std::fprintf(stderr, "bench_sprites: %s\n", bench().error.c_str());

    if (bench().error.empty() && !samePictures())
        std::fprintf(stderr, "bench_sprites: the engine and the baselines draw different pictures\n");

    PairReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printLoad();
    reporter.printRatio("10,000 still sprites", "BM_StillSprites", "engine / raw batch", "engine", "raw batch");
    reporter.printRatio("10,000 turning sprites", "BM_TurningSprites", "engine / raw batch", "engine", "raw batch");
    reporter.printRatio("10,000 still sprites", "BM_StillSpritesAgainstClientArray", "engine / client array",
                        "engine", "client array");
    reporter.printRatio("the raw batch", "BM_RawBatchAgainstClientArray", "raw batch / client array",
                        "raw batch", "client array");
    PairReporter::Spread visit;
    if (reporter.spread("BM_EngineVisitOnly", "cpu_ms", &visit))
        std::printf("scene visit alone (nodes to commands): %.2f / %.2f / %.2f ms per frame\n", visit.min,
                    visit.median, visit.max);
    benchmark::Shutdown();
    tearDown();
    return 0;
}
