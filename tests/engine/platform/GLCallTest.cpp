/*
 * Checks that the GL wrappers count each call by function, do not count clears as draw calls, and
 * reach the driver, shown by reading back a cleared red pixel.
 */
#include "engine/platform/GLCall.h"
#include "tests/support/GLTestContext.h"

#include <gtest/gtest.h>

using namespace engine;

TEST(GLCall, CountsCallsAndReachesTheDriver)
{
    engine::testing::GLTestContext context;
    KORVANT_REQUIRE_GL_CONTEXT(context);

    glcall::resetCallCounts();
    glcall::clearColor(1.f, 0.f, 0.f, 1.f);
    glcall::clear(GL_COLOR_BUFFER_BIT);
    glcall::clear(GL_COLOR_BUFFER_BIT);

    EXPECT_EQ(glcall::callCount(glcall::Fn::ClearColor), 1u);
    EXPECT_EQ(glcall::callCount(glcall::Fn::Clear), 2u);
    EXPECT_EQ(glcall::drawCallCount(), 0u);
    EXPECT_EQ(context.readPixel(10, 10), (std::vector<uint8_t>{255, 0, 0, 255}));
}
