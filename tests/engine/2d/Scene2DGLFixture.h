#pragma once

#include "engine/2d/Scene.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"
#include "engine/base/PoolManager.h"
#include "engine/platform/GLCall.h"
#include "engine/renderer/Renderer.h"
#include "tests/support/DirectorGLFixture.h"
#include "tests/support/GLTestContext.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace engine::testing {

// A window with the 2D projection (one unit per pixel, origin bottom left),
// a black clear colour and a running scene, whose frames count the GL draw
// calls of the scene's nodes.
class Scene2DGLTest : public ::testing::Test {
protected:
    Scene2DGLTest(int width, int height)
        : fixture(width, height)
    {
    }

    void SetUp() override
    {
        KORVANT_REQUIRE_GL_CONTEXT(fixture);
        director = fixture.director();
        director->getRenderer()->setClearColor(Color4F(0.0f, 0.0f, 0.0f, 1.0f));
        scene = Scene::create();
        director->setProjection(Director::Projection::_2D);
        director->runWithScene(scene);
        // What an empty frame draws by itself (the camera's background).
        glcall::resetCallCounts();
        fixture.drawFrame();
        _emptyFrameDraws = glcall::drawCallCount();
    }

    // Draws one frame and counts the GL draw calls of its nodes.
    std::vector<uint8_t> drawCounting(uint64_t* draws)
    {
        glcall::resetCallCounts();
        std::vector<uint8_t> frame = fixture.drawFrame();
        *draws = glcall::drawCallCount() - _emptyFrameDraws;
        return frame;
    }

    std::vector<uint8_t> at(const std::vector<uint8_t>& frame, int x, int y) const
    {
        return fixture.pixelAt(frame, x, y);
    }

    static void endFrame() { PoolManager::getInstance()->getCurrentPool()->clear(); }

    DirectorGLFixture fixture;
    Director* director = nullptr;
    Scene* scene = nullptr;

private:
    uint64_t _emptyFrameDraws = 0;
};

} // namespace engine::testing
