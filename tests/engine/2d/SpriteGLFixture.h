/*
 * Shared helpers for the sprite GL tests. They build RGBA pixel buffers from a function, write
 * them as PNG files into a temporary directory, and turn raw pixels into cached textures. A
 * fixture with a 64 x 64 window records every log line under a mutex, so tests can count the lines
 * logged between two points. Colour constants match the four bytes that a pixel read from a drawn
 * frame returns.
 */
#pragma once

#include "engine/base/Log.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "tests/engine/2d/Scene2DGLFixture.h"
#include "tests/engine/renderer/ImageFixtures.h"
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
    // Pixels are appended row by row, and each call adds as many bytes as its Rgba holds. With
    // four-byte colours, a 4 x 2 picture comes to 32 bytes.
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
    // RGBA colour type, matching the four bytes per pixel that rgbaPixels produces.
    spec.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    spec.rows = pixels;
    const Bytes bytes = makePng(spec);
    // Returns whatever path the directory's write gives for the file.
    return dir.write(name, std::string(bytes.begin(), bytes.end()));
}

// A 64 x 64 window with the 2D projection and a running scene, which
// records the log lines.
class SpriteGLTest : public Scene2DGLTest {
protected:
    static constexpr int kSide = 64;

    SpriteGLTest()
        : Scene2DGLTest(kSide, kSide)
    {
    }

    void SetUp() override
    {
        Scene2DGLTest::SetUp();
        // When the GL fixture is not usable, no log sink is added.
        if (!fixture.ok())
            return;
        // Log lines may arrive from another thread, so the append is done under the mutex.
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
        // The test's reference to the image is dropped once the cache has made the texture.
        image->release();
        return texture;
    }

    size_t logCount()
    {
        std::lock_guard<std::mutex> lock(_logMutex);
        // Read under the same mutex the sink appends with.
        return _logLines.size();
    }

    TempDir dir;

private:
    int _logSink = -1;
    std::mutex _logMutex;
    std::vector<std::string> _logLines;
};

// RGBA bytes in the order the frame readback uses, compared against at() results.
inline const Pixel kRed{255, 0, 0, 255};
inline const Pixel kGreen{0, 255, 0, 255};
inline const Pixel kBlue{0, 0, 255, 255};
inline const Pixel kBlack{0, 0, 0, 255};

} // namespace engine::testing
