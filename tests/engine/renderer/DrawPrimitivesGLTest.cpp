/*
 * Draws with DrawPrimitives into a GL context and checks the draw counters and the window pixels.
 * The fixture loads a projection where one unit is one window pixel and clears the screen. A
 * colour set with setDrawColor4F and lines at half-pixel coordinates therefore light exactly the
 * pixels the tests read.
 */
#include "engine/platform/GLCall.h"
#include "engine/renderer/DrawPrimitives.h"
#include "tests/engine/renderer/RendererGLFixture.h"

#include <gtest/gtest.h>

using namespace engine;
using engine::testing::rgba;

namespace {

// Window pixels as units: the outline runs through pixel centres.
class DrawPrimitivesGL : public engine::testing::RendererGLTest {
protected:
    void SetUp() override
    {
        RendererGLTest::SetUp();
        // Returns early when the base setup failed or skipped the test, so the projection is never
        // loaded without a working fixture.
        if (HasFatalFailure() || IsSkipped())
            return;
        Mat4 projection;
        Mat4::createOrthographicOffCenter(0.0f, kSide, 0.0f, kSide, -1.0f, 1.0f, &projection);
        _director->loadMatrix(Director::MatrixStackType::PROJECTION, projection);
        clearScreen();
    }
};

} // namespace

TEST_F(DrawPrimitivesGL, DrawRectLightsTheOutlineInTheDrawColourAndNothingInside)
{
    DrawPrimitives::setDrawColor4F(1.0f, 0.0f, 0.0f, 1.0f);
    glcall::resetCallCounts();
    _renderer->clearDrawStats();
    DrawPrimitives::drawRect(Vec2(10.5f, 10.5f), Vec2(50.5f, 40.5f));

    // Each of the four sides is its own DrawArrays call and one batch of two vertices, which makes
    // 4 batches and 8 vertices.
    EXPECT_EQ(glcall::callCount(glcall::Fn::DrawArrays), 4u);
    EXPECT_EQ(_renderer->getDrawnBatches(), 4);
    EXPECT_EQ(_renderer->getDrawnVertices(), 8);

    const std::vector<uint8_t> red = rgba(255, 0, 0);
    EXPECT_EQ(pixel(30, 10), red); // bottom
    EXPECT_EQ(pixel(50, 25), red); // right
    EXPECT_EQ(pixel(30, 40), red); // top
    EXPECT_EQ(pixel(10, 25), red); // left
    EXPECT_EQ(pixel(30, 25), rgba(0, 0, 0)); // inside
    EXPECT_EQ(pixel(5, 5), rgba(0, 0, 0)); // outside
}

TEST_F(DrawPrimitivesGL, LinesFollowTheModelViewAndTheColourSetLast)
{
    Mat4 shift;
    Mat4::createTranslation(0.0f, 20.0f, 0.0f, &shift);
    // Shifts everything 20 up, so the line at y = 2.5 lights row 22 and leaves row 2 black.
    _director->loadMatrix(Director::MatrixStackType::MODELVIEW, shift);
    DrawPrimitives::setDrawColor4F(0.0f, 1.0f, 0.0f, 1.0f);
    DrawPrimitives::drawLine(Vec2(4.5f, 2.5f), Vec2(60.5f, 2.5f));
    EXPECT_EQ(pixel(32, 22), rgba(0, 255, 0));
    EXPECT_EQ(pixel(32, 2), rgba(0, 0, 0));
}
