// 10,000 Sprite nodes of one texture in a running scene, drawn the whole way
// a frame draws them (the scene's camera pass: visit, node transforms,
// triangles commands, the renderer's batches, GL), against a hand-written
// GL batch of the same placed quads in the same run: one buffer upload and
// one glDrawElements; both must draw the same picture. A second engine case
// turns every sprite a little each frame, so every node transform is rebuilt
// too, and a third times the scene's visit alone (no GL). Prints the engine
// / raw ratio of the frame times at the end (target: at most 1.1x, with at
// most 3 ms of engine CPU per frame). Run under Xvfb or on a display.

#include "bench/FrameReporter.h"
#include "bench/FrameRuns.h"
#include "bench/RawQuadBatch.h"
#include "bench/SceneWindow.h"
#include "engine/2d/Camera.h"
#include "engine/2d/Scene.h"
#include "engine/2d/Sprite.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"
#include "engine/base/PoolManager.h"
#include "engine/platform/GLCall.h"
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

    for (Sprite* sprite : b.sprites) {
        const Mat4 toWorld = sprite->getNodeToWorldTransform();
        V3F_C4B_T2F_Quad quad = sprite->getQuad();
        for (V3F_C4B_T2F* vertex : {&quad.tl, &quad.bl, &quad.tr, &quad.br})
            toWorld.transformPoint(&vertex->vertices);
        b.placedQuads.push_back(quad);
    }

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

// The same quads, placed once, written directly against GL.
void rawFrame()
{
    Bench& b = bench();
    b.window.director->getRenderer()->clear();
    GLProgram* program =
        GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP)
            ->getGLProgram();
    // The sprites' own blending.
    b.raw.begin(program, b.sprites.front()->getBlendFunc(), b.placedQuads);
    GL::bindTexture2D(b.texture->getName());
    b.raw.draw(0, kSprites);
    b.raw.end();
}

// Both paths must draw the very same picture for the comparison to hold.
bool samePicture()
{
    std::vector<uint8_t> engine(static_cast<size_t>(kWidth) * kHeight * 4);
    std::vector<uint8_t> raw(engine.size());
    glcall::pixelStorei(GL_PACK_ALIGNMENT, 1);
    engineFrame();
    glcall::readPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, engine.data());
    rawFrame();
    glcall::readPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    return engine == raw;
}

template <class Frame>
void runSpriteFrames(benchmark::State& state, Frame frame)
{
    runFrames(state, bench().error, "cpu_ms", [] {}, frame);
}

void BM_RawQuads(benchmark::State& state)
{
    runSpriteFrames(state, [] { rawFrame(); });
}

void BM_EngineSprites(benchmark::State& state)
{
    runSpriteFrames(state, [] { engineFrame(); });
}

// Only the scene's visit: node transforms and the sprites' commands, no GL.
void BM_EngineVisitOnly(benchmark::State& state)
{
    Bench& b = bench();
    Renderer* renderer = b.window.director->getRenderer();
    runSpriteFrames(state, [&b, renderer] {
        Camera::visitingCamera = b.window.scene->getDefaultCamera();
        b.window.director->pushMatrix(Director::MatrixStackType::MODELVIEW);
        b.window.scene->visit(renderer, Mat4::IDENTITY, 0);
        b.window.director->popMatrix(Director::MatrixStackType::MODELVIEW);
        Camera::visitingCamera = nullptr;
        renderer->clean();
    });
}

void BM_EngineSpritesTurning(benchmark::State& state)
{
    float angle = 0.0f;
    runSpriteFrames(state, [&angle] {
        angle += 1.0f;
        for (Sprite* sprite : bench().sprites)
            sprite->setRotation(angle);
        engineFrame();
    });
    // Back where the raw batch has them.
    for (size_t i = 0; i < bench().sprites.size(); ++i)
        bench().sprites[i]->setRotation(static_cast<float>(i % 360));
}

BENCHMARK(BM_RawQuads)->Apply(frameArgs);
BENCHMARK(BM_EngineSprites)->Apply(frameArgs);
BENCHMARK(BM_EngineVisitOnly)->Apply(frameArgs);
BENCHMARK(BM_EngineSpritesTurning)->Apply(frameArgs);

void printRatio(const FrameReporter& reporter, const char* what, const std::string& engine, const std::string& raw)
{
    const FrameReporter::Median* a = reporter.median(engine);
    const FrameReporter::Median* b = reporter.median(raw);
    if (!a || !b || b->frameMs <= 0)
        return;
    std::printf("%s: engine / raw = %.3fx (%.2f ms against %.2f ms per frame; CPU %.2f ms against %.2f ms; "
                "%.0f against %.0f draw calls)\n",
                what, a->frameMs / b->frameMs, a->frameMs, b->frameMs, a->cpuMs, b->cpuMs, a->draws, b->draws);
}

void printVisit(const FrameReporter& reporter, const std::string& visit)
{
    if (const FrameReporter::Median* v = reporter.median(visit))
        std::printf("scene visit alone (nodes to commands): %.2f ms per frame\n", v->cpuMs);
}

} // namespace

int main(int argc, char** argv)
{
    keepFreedMemory();

    // Engine and raw repetitions alternate, so a busy machine weighs on both alike.
    std::vector<char*> args(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    argc = static_cast<int>(args.size());
    argv = args.data();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (!setUp())
        std::fprintf(stderr, "bench_sprites: %s\n", bench().error.c_str());

    if (bench().error.empty() && !samePicture())
        std::fprintf(stderr, "bench_sprites: the engine and the raw batch draw different pictures\n");

    FrameReporter reporter("cpu_ms");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printRatio(reporter, "10,000 still sprites", "BM_EngineSprites", "BM_RawQuads");
    printRatio(reporter, "10,000 turning sprites", "BM_EngineSpritesTurning", "BM_RawQuads");
    printVisit(reporter, "BM_EngineVisitOnly");
    benchmark::Shutdown();
    tearDown();
    return 0;
}
