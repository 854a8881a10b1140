#pragma once

#include "engine/2d/FontAtlasCache.h"
#include "engine/2d/Label.h"
#include "tests/engine/2d/FontFixtures.h"
#include "tests/engine/2d/Scene2DGLFixture.h"

#include <gtest/gtest.h>

namespace engine::testing {

// A 128 x 64 window with the 2D projection and a running scene. Every label
// must be gone by the end, so the font atlases are all handed back.
class LabelGLTest : public Scene2DGLTest {
protected:
    static constexpr int kWidth = 128;
    static constexpr int kHeight = 64;

    LabelGLTest()
        : Scene2DGLTest(kWidth, kHeight)
    {
    }

    void TearDown() override
    {
        if (scene)
            scene->removeAllChildren();
        endFrame();
        EXPECT_EQ(FontAtlasCache::getCachedAtlasCount(), 0u);
    }
};

} // namespace engine::testing
