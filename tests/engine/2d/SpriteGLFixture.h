#pragma once

#include "engine/2d/Scene.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/PoolManager.h"
#include "engine/platform/GLCall.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "tests/engine/renderer/ImageFixtures.h"
#include "tests/support/DirectorGLFixture.h"
#include "tests/support/GLTestContext.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace engine::testing {

using Pixel = std::vector<uint8_t>;
using Rgba = std::vector<uint8_t>;

// A w x h RGBA picture, rows from the top, each pixel from the function.
template <class PixelOf>
Bytes rgbaPixels(int width, int height, PixelOf pixelOf)
{
    Bytes pixels;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Rgba rgba = pixelOf(x, y);
            pixels.insert(pixels.end(), rgba.begin(), rgba.end());
        }
    }
    return pixels;
}

inline std::string pngFile(const TempDir& dir, const std::string& name, int width, int height, const Bytes& pixels)
{
    PngSpec spec;
    spec.width = width;
    spec.height = height;
    spec.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    spec.rows = pixels;
    const Bytes bytes = makePng(spec);
    return dir.write(name, std::string(bytes.begin(), bytes.end()));
}

// A 64 x 64 window with the 2D projection (one unit per pixel, origin
// bottom left), a black clear colour and a running scene.
class SpriteGLTest : public ::testing::Test {
protected:
    static constexpr int kSide = 64;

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
        _logSink = addLogSink([this](const std::string& line) {
            std::lock_guard<std::mutex> lock(_logMutex);
            _logLines.push_back(line);
        });
    }

    void TearDown() override { removeLogSink(_logSink); }

    // A texture of the raw pixels, cached under the key.
    Texture2D* rawTexture(const std::string& key, int width, int height, const Bytes& pixels)
    {
        auto* image = new Image;
        EXPECT_TRUE(image->initWithRawData(pixels.data(), static_cast<ssize_t>(pixels.size()), width, height));
        Texture2D* texture = director->getTextureCache()->addImage(image, key, false);
        image->release();
        return texture;
    }

    // Draws one frame and counts the GL draw calls of its nodes.
    std::vector<uint8_t> drawCounting(uint64_t* draws)
    {
        glcall::resetCallCounts();
        std::vector<uint8_t> frame = fixture.drawFrame();
        *draws = glcall::drawCallCount() - _emptyFrameDraws;
        return frame;
    }

    Pixel at(const std::vector<uint8_t>& frame, int x, int y) const { return fixture.pixelAt(frame, x, y); }

    size_t logCount()
    {
        std::lock_guard<std::mutex> lock(_logMutex);
        return _logLines.size();
    }

    static void endFrame() { PoolManager::getInstance()->getCurrentPool()->clear(); }

    DirectorGLFixture fixture{kSide, kSide};
    Director* director = nullptr;
    Scene* scene = nullptr;
    TempDir dir;

private:
    uint64_t _emptyFrameDraws = 0;
    int _logSink = -1;
    std::mutex _logMutex;
    std::vector<std::string> _logLines;
};

inline const Pixel kRed{255, 0, 0, 255};
inline const Pixel kGreen{0, 255, 0, 255};
inline const Pixel kBlue{0, 0, 255, 255};
inline const Pixel kBlack{0, 0, 0, 255};

} // namespace engine::testing
