#pragma once

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/PoolManager.h"
#include "engine/platform/GLCall.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Types.h"
#include "tests/support/GLTestContext.h"
#include "tests/support/TestGLView.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace engine::testing {

// A hidden 64 x 64 GL window, a director with a test view attached (so its
// renderer has its buffers) and an identity projection, so quads given in
// clip coordinates land where they say. Everything is purged while the
// context is still current.
class RendererGLTest : public ::testing::Test {
protected:
    static constexpr int kSide = 64;

    void SetUp() override
    {
        KORVANT_REQUIRE_GL_CONTEXT(_context);
        GL::invalidateStateCache();
        _director = Director::getInstance();
        _director->setOpenGLView(TestGLView::create(static_cast<float>(kSide), static_cast<float>(kSide)));
        _director->loadIdentityMatrix(Director::MatrixStackType::PROJECTION);
        _director->loadIdentityMatrix(Director::MatrixStackType::MODELVIEW);
        _renderer = _director->getRenderer();
        _logSink = addLogSink([this](const std::string& line) {
            std::lock_guard<std::mutex> lock(_logMutex);
            _logLines.push_back(line);
        });
    }

    void TearDown() override
    {
        removeLogSink(_logSink);
        if (Director* director = Director::getInstanceIfExists()) {
            director->end();
            director->mainLoop();
        }
        PoolManager::getInstance()->getCurrentPool()->clear();
    }

    void clearScreen()
    {
        glcall::clearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glcall::clear(GL_COLOR_BUFFER_BIT);
    }

    std::vector<uint8_t> pixel(int x, int y) const { return _context.readPixel(x, y); }

    // The whole back buffer, RGBA rows from the bottom.
    std::vector<uint8_t> screen() const
    {
        std::vector<uint8_t> pixels(static_cast<size_t>(kSide) * kSide * 4);
        glcall::pixelStorei(GL_PACK_ALIGNMENT, 1);
        glcall::readPixels(0, 0, kSide, kSide, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

    // Draws frames (the scheduler runs the main-thread halves of loads)
    // until the condition holds; false when it never does.
    bool drawUntil(const std::function<bool()>& done)
    {
        for (int frame = 0; frame < 2000; ++frame) {
            if (done())
                return true;
            _director->drawScene();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }

    std::vector<std::string> logLines()
    {
        std::lock_guard<std::mutex> lock(_logMutex);
        return _logLines;
    }

    GLTestContext _context{kSide, kSide};
    Director* _director = nullptr;
    Renderer* _renderer = nullptr;

private:
    int _logSink = -1;
    std::mutex _logMutex;
    std::vector<std::string> _logLines;
};

// The 2D texture bound on a texture unit, the active unit left as it was.
inline GLint boundTexture2D(GLenum unit)
{
    GLint active = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    glActiveTexture(unit);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glActiveTexture(static_cast<GLenum>(active));
    return bound;
}

inline std::vector<uint8_t> rgba(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255)
{
    return {r, g, b, a};
}

// A quad over the clip rectangle (x0, y0)-(x1, y1) in one colour, texture
// coordinates over the whole texture.
inline V3F_C4B_T2F_Quad clipQuad(float x0, float y0, float x1, float y1, const Color4B& color)
{
    V3F_C4B_T2F_Quad quad;
    quad.tl = {Vec3(x0, y1, 0.0f), color, Tex2F(0.0f, 1.0f)};
    quad.bl = {Vec3(x0, y0, 0.0f), color, Tex2F(0.0f, 0.0f)};
    quad.tr = {Vec3(x1, y1, 0.0f), color, Tex2F(1.0f, 1.0f)};
    quad.br = {Vec3(x1, y0, 0.0f), color, Tex2F(1.0f, 0.0f)};
    return quad;
}

inline V3F_C4B_T2F_Quad fullScreenQuad(const Color4B& color)
{
    return clipQuad(-1.0f, -1.0f, 1.0f, 1.0f, color);
}

} // namespace engine::testing
