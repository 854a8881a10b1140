#pragma once

#include "engine/2d/FontAtlas.h"
#include "engine/2d/FontAtlasCache.h"
#include "engine/base/Director.h"
#include "engine/platform/GLCall.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/Texture2D.h"
#include "tests/engine/2d/FontFixtures.h"
#include "tests/support/GLTestContext.h"
#include "tests/support/TestGLView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine::testing {

// A hidden GL context and a director with a test view (its texture cache and
// event dispatcher serve the fonts). Every test must hand its atlases back.
class FontGLTest : public ::testing::Test {
protected:
    static constexpr int kPage = FontAtlas::CacheTextureWidth;

    void SetUp() override
    {
        KORVANT_REQUIRE_GL_CONTEXT(_context);
        GL::invalidateStateCache();
        _director = Director::getInstance();
        _director->setOpenGLView(TestGLView::create(64.0f, 64.0f));
    }

    void TearDown() override { EXPECT_EQ(FontAtlasCache::getCachedAtlasCount(), 0u); }

    // The page's pixels as GL holds them (one or two bytes each).
    static std::vector<unsigned char> readPage(Texture2D* page)
    {
        const bool twoBytes = page->getPixelFormat() == PixelFormat::AI88;
        std::vector<unsigned char> pixels(static_cast<size_t>(kPage * kPage * (twoBytes ? 2 : 1)));
        GL::bindTexture2D(page->getName());
        glcall::pixelStorei(GL_PACK_ALIGNMENT, 1);
        glcall::getTexImage(GL_TEXTURE_2D, 0, twoBytes ? GL_LUMINANCE_ALPHA : GL_ALPHA, GL_UNSIGNED_BYTE,
                            pixels.data());
        return pixels;
    }

    GLTestContext _context;
    Director* _director = nullptr;
};

} // namespace engine::testing
