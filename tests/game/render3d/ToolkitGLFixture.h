#pragma once

#include "game/render3d/DrawQueue.h"
#include "game/render3d/FogShaders.h"
#include "game/render3d/Render3D.h"
#include "game/render3d/RenderLayers.h"
#include "game/render3d/ToolkitClientHooks.h"
#include "game/render3d/ToolkitState.h"
#include "game/render3d/ToolkitTextures.h"

#include "engine/base/AsyncTaskPool.h"
#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"
#include "engine/platform/FileUtils.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/Texture2D.h"
#include "tests/engine/renderer/ImageFixtures.h"
#include "tests/support/DirectorGLFixture.h"
#include "tests/support/GLTestContext.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestTime.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace toolkit_testing {

using Rgba = std::vector<uint8_t>;

inline const Rgba kRed = {255, 0, 0, 255};
inline const Rgba kGreen = {0, 255, 0, 255};
inline const Rgba kBlue = {0, 0, 255, 255};
inline const Rgba kWhite = {255, 255, 255, 255};
// The placeholder of a texture still loading, and the default fog colour.
inline const Rgba kGrey = {97, 97, 97, 255};

// A 64 x 64 window with the director, the toolkit started on a temporary
// resource folder and the game's programs registered. Everything the toolkit
// keeps process-wide is put back when the test ends.
class ToolkitGLTest : public ::testing::Test {
protected:
    static constexpr int kSize = 64;

    ToolkitGLTest()
        : fixture(kSize, kSize)
    {
    }

    void SetUp() override
    {
        KORVANT_REQUIRE_GL_CONTEXT(fixture);
        director = fixture.director();
        engine::FileUtils::getInstance()->setSearchPaths({dir.path()});
        ASSERT_TRUE(RendererInit());
        RegisterFogShaders();
    }

    void TearDown() override
    {
        if (!fixture.ok())
            return;
        drainDecodes();
        RendererShutdown();
        FreeWorldRenderGroups();
        SetToolkitClientHooks({});
        DrawPass().ResetCounts();
    }

    // Runs main-thread completions until the condition holds; false at the deadline.
    bool pumpUntil(const std::function<bool()>& condition)
    {
        const auto deadline = std::chrono::steady_clock::now() + engine::testing::scaled(std::chrono::seconds(30));
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            director->getScheduler()->update(0.0f);
            std::this_thread::yield();
        }
        return true;
    }

    // Waits until every decode queued so far has finished and its completion
    // has run: the queue is served in order, so a marker queued last is
    // completed last.
    bool drainDecodes()
    {
        bool done = false;
        engine::AsyncTaskPool::getInstance()->enqueueTask(
            engine::AsyncTaskPool::TASK_IO, [&done](void*) { done = true; }, nullptr, [] {});
        return pumpUntil([&done] { return done; });
    }

    // A plain grey RGB picture of that size at textures/<name>.png.
    void writePicture(const std::string& name, int width, int height)
    {
        engine::testing::PngSpec png;
        png.width = width;
        png.height = height;
        png.colorType = 2;
        png.rows.assign(static_cast<size_t>(width * height * 3), 200);
        const engine::testing::Bytes bytes = engine::testing::makePng(png);
        dir.write("textures/" + name + ".png", std::string(bytes.begin(), bytes.end()));
    }

    // The texture's level 0 as RGBA rows from the first row up.
    static std::vector<uint8_t> texturePixels(engine::Texture2D* texture)
    {
        std::vector<uint8_t> pixels(static_cast<size_t>(texture->getPixelsWide() * texture->getPixelsHigh()) * 4);
        engine::GL::bindTexture2D(texture->getName());
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

    static std::vector<uint8_t> texel(const std::vector<uint8_t>& pixels, int width, int x, int y)
    {
        const size_t at = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
        return {pixels[at], pixels[at + 1], pixels[at + 2], pixels[at + 3]};
    }

    engine::testing::DirectorGLFixture fixture;
    engine::testing::TempDir dir;
    engine::Director* director = nullptr;
};

// A square facing the eye at the origin, at depth z, as client arrays.
struct Quad {
    float positions[12];
    float texCoords[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    uint16_t indices[6] = {0, 1, 2, 0, 2, 3};

    Quad(float centreX, float centreY, float z, float half)
        : positions{centreX - half, centreY - half, z, centreX + half, centreY - half, z,
                    centreX + half, centreY + half, z, centreX - half, centreY + half, z}
    {
    }

    DrawGeometry geometry() const
    {
        DrawGeometry g;
        g.skinning = DrawGeometry::kSkinStatic;
        g.vertexCount = 4;
        g.indexCount = 6;
        g.texCoordSetCount = 1;
        g.positions = positions;
        g.texCoords = texCoords;
        g.triangleIndices = indices;
        return g;
    }
};

// 3D passes in a 90-degree view, near 1 and far 100.
class ToolkitPassGLTest : public ToolkitGLTest {
protected:
    void SetUp() override
    {
        ToolkitGLTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        Toolkit().nearDistance = 1.0f;
        Toolkit().farDistance = 100.0f;
        params.fovVertical = 90.0f;
        params.fovHorizontal = 90.0f;
    }

    // A 256 x 256 texture of one colour.
    static engine::Texture2D* solid(const std::string& name, const Rgba& colour)
    {
        std::vector<uint8_t> pixels;
        pixels.reserve(kPixelTextureSide * kPixelTextureSide * 4);
        for (int i = 0; i < kPixelTextureSide * kPixelTextureSide; ++i)
            pixels.insert(pixels.end(), colour.begin(), colour.end());
        return CreateTextureFromPixels(name, pixels.data());
    }

    // One pass: begin, what the function queues, end; the back buffer after it.
    std::vector<uint8_t> passFrame(const std::function<void()>& queue)
    {
        Render3DBegin(params, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        queue();
        Render3DFrame(params);
        DrawPass().ResetCounts();
        Render3DEnd();
        return fixture.readBackBuffer();
    }

    // The same, and the centre pixel of it.
    Rgba pass(const std::function<void()>& queue)
    {
        return fixture.pixelAt(passFrame(queue), kSize / 2, kSize / 2);
    }

    FrameParams params;
};

// Each channel within the tolerance.
inline ::testing::AssertionResult near(const std::vector<uint8_t>& actual, const std::vector<uint8_t>& expected,
                                       int tolerance)
{
    if (actual.size() != expected.size())
        return ::testing::AssertionFailure() << "sizes " << actual.size() << " and " << expected.size();
    for (size_t i = 0; i < actual.size(); ++i) {
        if (std::abs(static_cast<int>(actual[i]) - static_cast<int>(expected[i])) > tolerance) {
            ::testing::AssertionResult failure = ::testing::AssertionFailure();
            failure << "(";
            for (uint8_t c : actual)
                failure << static_cast<int>(c) << " ";
            failure << ") instead of (";
            for (uint8_t c : expected)
                failure << static_cast<int>(c) << " ";
            return failure << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

} // namespace toolkit_testing
