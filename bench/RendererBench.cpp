// Draws 10,000 sprites' worth of quads per frame through the renderer, with
// one texture and with 8 textures interleaved (every neighbour differs, so
// every quad is its own draw), and the same quads as a raw GL batch written
// by hand: one buffer upload and one glDrawElements per texture run, each
// engine frame in turns with a raw one. Prints min / median / max of the
// engine / raw ratio of the frame times over the runs at the end (target: at
// most 1.1x with at most 3 ms of engine CPU per frame). Run under Xvfb or on
// a display.

#include "bench/FrameRuns.h"
#include "bench/PairReporter.h"
#include "bench/RawQuadBatch.h"
#include "engine/base/Director.h"
#include "engine/math/Mat4.h"
#include "engine/platform/GLCall.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/QuadCommand.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Types.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace engine;

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kSprites = 10000;
constexpr int kTextures = 8;
constexpr float kSpriteSide = 16.0f;

struct Scene {
    GLFWwindow* window = nullptr;
    Renderer* renderer = nullptr;
    GLProgramState* state = nullptr;
    GLuint textures[kTextures] = {};
    // Each sprite's quad in its own space and its model-view, as a node keeps them.
    std::vector<V3F_C4B_T2F_Quad> localQuads;
    std::vector<Mat4> transforms;
    // The same quads already placed, for the raw batch.
    std::vector<V3F_C4B_T2F_Quad> placedQuads;
    std::vector<QuadCommand> commands;
    RawQuadBatch raw;
    std::string error;
};

Scene& scene()
{
    static Scene s;
    return s;
}

V3F_C4B_T2F_Quad spriteQuad(const Color4B& color)
{
    V3F_C4B_T2F_Quad quad;
    quad.tl = {Vec3(0.0f, kSpriteSide, 0.0f), color, Tex2F(0.0f, 0.0f)};
    quad.bl = {Vec3(0.0f, 0.0f, 0.0f), color, Tex2F(0.0f, 1.0f)};
    quad.tr = {Vec3(kSpriteSide, kSpriteSide, 0.0f), color, Tex2F(1.0f, 0.0f)};
    quad.br = {Vec3(kSpriteSide, 0.0f, 0.0f), color, Tex2F(1.0f, 1.0f)};
    return quad;
}

bool setUp()
{
    Scene& s = scene();
    if (!glfwInit()) {
        s.error = "glfwInit failed";
        return false;
    }
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    s.window = glfwCreateWindow(kWidth, kHeight, "bench_renderer", nullptr, nullptr);
    if (!s.window) {
        s.error = "no GL window (is a display or Xvfb running?)";
        return false;
    }
    glfwMakeContextCurrent(s.window);
    glfwSwapInterval(0);
    glewExperimental = GL_TRUE;
    if (glewInit() != GLEW_OK && !glCreateShader) {
        s.error = "glewInit failed";
        return false;
    }
    glViewport(0, 0, kWidth, kHeight);

    Director* director = Director::getInstance();
    Mat4 projection;
    Mat4::createOrthographicOffCenter(0.0f, kWidth, 0.0f, kHeight, -1024.0f, 1024.0f, &projection);
    director->loadMatrix(Director::MatrixStackType::PROJECTION, projection);
    s.renderer = director->getRenderer();
    s.renderer->initGLView();
    s.state = GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP);
    if (!s.state) {
        s.error = "no sprite program";
        return false;
    }

    std::vector<uint8_t> texels(64 * 64 * 4);
    for (int t = 0; t < kTextures; ++t) {
        for (size_t i = 0; i < texels.size(); ++i)
            texels[i] = static_cast<uint8_t>(i * (t + 3));
        glcall::genTextures(1, &s.textures[t]);
        GL::bindTexture2D(s.textures[t]);
        glcall::texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 64, 64, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        glcall::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glcall::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    }

    // A grid of sprites over the window, each with its own transform.
    for (int i = 0; i < kSprites; ++i) {
        const Color4B color(static_cast<uint8_t>(i), static_cast<uint8_t>(i * 7), 200, 255);
        const V3F_C4B_T2F_Quad local = spriteQuad(color);
        Mat4 transform;
        transform.translate(static_cast<float>((i * 13) % (kWidth - 16)), static_cast<float>((i * 7) % (kHeight - 16)),
                            0.0f);
        transform.rotateZ(static_cast<float>(i % 360) * 0.01745f);
        s.localQuads.push_back(local);
        s.transforms.push_back(transform);
        appendPlacedQuads(transform, &local, 1, &s.placedQuads);
    }
    s.commands.resize(kSprites);

    s.raw.init(kSprites);
    return true;
}

GLuint textureOf(int sprite, int textureCount)
{
    return scene().textures[sprite % textureCount];
}

// One frame through the renderer, as nodes would queue it.
void engineFrame(int textureCount)
{
    Scene& s = scene();
    const BlendFunc blend{GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
    for (int i = 0; i < kSprites; ++i) {
        s.commands[static_cast<size_t>(i)].init(0.0f, textureOf(i, textureCount), s.state, blend,
                                                &s.localQuads[static_cast<size_t>(i)], 1,
                                                s.transforms[static_cast<size_t>(i)], 0);
        s.renderer->addCommand(&s.commands[static_cast<size_t>(i)]);
    }
    s.renderer->render();
}

// The same frame written directly against GL.
void rawFrame(int textureCount)
{
    Scene& s = scene();
    s.raw.begin(s.state->getGLProgram(), BlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA}, s.placedQuads);
    int start = 0;
    while (start < kSprites) {
        int end = start + 1;
        while (end < kSprites && textureOf(end, textureCount) == textureOf(start, textureCount))
            ++end;
        GL::bindTexture2D(textureOf(start, textureCount));
        s.raw.draw(start, end - start);
        start = end;
    }
    s.raw.end();
}

// The engine's frame in turns with the raw one, both clearing the screen first.
void runTextures(benchmark::State& state, int textureCount)
{
    runFramePairs(
        state, scene().error,
        [textureCount] {
            glcall::clear(GL_COLOR_BUFFER_BIT);
            engineFrame(textureCount);
        },
        [textureCount] {
            glcall::clear(GL_COLOR_BUFFER_BIT);
            rawFrame(textureCount);
        });
}

void BM_OneTexture(benchmark::State& state)
{
    runTextures(state, 1);
}

void BM_EightTextures(benchmark::State& state)
{
    runTextures(state, kTextures);
}

BENCHMARK(BM_OneTexture)->Apply(pairArgs);
BENCHMARK(BM_EightTextures)->Apply(pairArgs);

} // namespace

int main(int argc, char** argv)
{
    keepFreedMemory();

    if (!setUp())
        std::fprintf(stderr, "bench_renderer: %s\n", scene().error.c_str());

    return runPairedBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        reporter.printRatio("one texture", "BM_OneTexture", "engine / raw", "engine", "raw");
        reporter.printRatio("8 interleaved textures", "BM_EightTextures", "engine / raw", "engine", "raw");
    });
}
