/*
 * Checks, against a live GL context, how the engine's default frame buffer is created, shared,
 * cleared and replaced. Each test builds a DirectorGLFixture and passes it to
 * KORVANT_REQUIRE_GL_CONTEXT before doing any GL work. The fixture's drawFrame returns the frame's
 * pixels, and pixelAt picks out four bytes per pixel. The glcall counters are reset right before
 * the step being measured, so the counts cover only that frame. The last test builds no fixture at
 * all, so there is no view to create a default frame buffer from.
 */
#include "engine/renderer/FrameBuffer.h"

#include "engine/base/Director.h"
#include "engine/platform/GLCall.h"
#include "engine/platform/GLViewImpl.h"
#include "engine/renderer/Renderer.h"
#include "tests/support/DirectorGLFixture.h"
#include "tests/support/GLTestContext.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace engine;
using engine::experimental::FrameBuffer;
using engine::testing::DirectorGLFixture;

TEST(FrameBufferGL, TheDirectorsViewGetsTheWindowsFrameBufferAsDefault)
{
    DirectorGLFixture fixture;
    KORVANT_REQUIRE_GL_CONTEXT(fixture);
    // The first call takes the view. Name 0, checked below, is GL's own window-system framebuffer,
    // not a generated object.
    FrameBuffer* defaultFBO = FrameBuffer::getOrCreateDefaultFBO(fixture.view());
    ASSERT_NE(defaultFBO, nullptr);
    EXPECT_TRUE(defaultFBO->isDefaultFBO());
    EXPECT_EQ(defaultFBO->getFBO(), 0u);
    // Later calls give the same one, with or without a view.
    EXPECT_EQ(FrameBuffer::getOrCreateDefaultFBO(nullptr), defaultFBO);
    // The defaults are opaque alpha, depth 1.0 and stencil 0, which are the values the next test
    // expects a frame to restore.
    EXPECT_EQ(defaultFBO->getClearColor().a, 1.0f);
    EXPECT_EQ(defaultFBO->getClearDepth(), 1.0f);
    EXPECT_EQ(defaultFBO->getClearStencil(), 0);
}

TEST(FrameBufferGL, EveryFrameClearsColourDepthAndStencil)
{
    DirectorGLFixture fixture;
    KORVANT_REQUIRE_GL_CONTEXT(fixture);
    // The pixel checked below reads black, not this blue. So the frame's background comes from the
    // default frame buffer's clear colour, as the next test confirms with green.
    fixture.director()->getRenderer()->setClearColor(Color4F(0.0f, 0.0f, 1.0f, 1.0f));

    // Leave other values behind, then let a frame clear them.
    glClearColor(1.0f, 1.0f, 0.0f, 1.0f);
    // Non-default clear values are left in GL state, so a frame that reused whatever is current
    // would fail the depth and stencil checks below.
    glClearDepth(0.25);
    glClearStencil(7);
    glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);

    // The counters are reset only after the setup calls above, so those glClear* calls are not
    // counted.
    glcall::resetCallCounts();
    const std::vector<uint8_t> frame = fixture.drawFrame();
    EXPECT_EQ(fixture.pixelAt(frame, 5, 5), (std::vector<uint8_t>{0, 0, 0, 255}));
    // One ClearStencil call and one ClearDepth call show that each frame sets these clear values
    // itself, once.
    EXPECT_EQ(glcall::callCount(glcall::Fn::ClearStencil), 1u);
    EXPECT_EQ(glcall::callCount(glcall::Fn::ClearDepth), 1u);
    // At least two binds: the frame binds a framebuffer and later returns to name 0, which the
    // binding query at the end confirms.
    EXPECT_GE(glcall::callCount(glcall::Fn::BindFramebuffer), 2u);

    GLfloat depth = 0.0f;
    glGetFloatv(GL_DEPTH_CLEAR_VALUE, &depth);
    EXPECT_EQ(depth, 1.0f);
    GLint stencil = -1;
    glReadPixels(5, 5, 1, 1, GL_STENCIL_INDEX, GL_INT, &stencil);
    EXPECT_EQ(stencil, 0);
    GLint bound = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(bound, 0);
}

TEST(FrameBufferGL, TheDefaultFrameBuffersColourIsTheFramesBackground)
{
    DirectorGLFixture fixture;
    KORVANT_REQUIRE_GL_CONTEXT(fixture);
    FrameBuffer::getOrCreateDefaultFBO(fixture.view())->setClearColor(Color4F(0.0f, 1.0f, 0.0f, 1.0f));
    const std::vector<uint8_t> frame = fixture.drawFrame();
    EXPECT_EQ(fixture.pixelAt(frame, 30, 30), (std::vector<uint8_t>{0, 255, 0, 255}));
}

// The first fixture's red clear colour must not carry over. Once the first director is gone, the
// second gets a fresh default frame buffer that clears to black.
TEST(FrameBufferGL, ANewDirectorGetsANewDefaultFrameBuffer)
{
    {
        DirectorGLFixture first;
        KORVANT_REQUIRE_GL_CONTEXT(first);
        FrameBuffer::getOrCreateDefaultFBO(first.view())->setClearColor(Color4F(1.0f, 0.0f, 0.0f, 1.0f));
        first.drawFrame();
    }
    DirectorGLFixture second;
    KORVANT_REQUIRE_GL_CONTEXT(second);
    const std::vector<uint8_t> frame = second.drawFrame();
    EXPECT_EQ(second.pixelAt(frame, 1, 1), (std::vector<uint8_t>{0, 0, 0, 255}));
}

TEST(FrameBufferGL, WithoutAViewThereIsNoDefaultFrameBuffer)
{
    // With no view there is no default frame buffer, so clearAllFBOs has nothing to clear and
    // issues no glClear.
    EXPECT_EQ(FrameBuffer::getOrCreateDefaultFBO(nullptr), nullptr);
    glcall::resetCallCounts();
    FrameBuffer::clearAllFBOs();
    EXPECT_EQ(glcall::callCount(glcall::Fn::Clear), 0u);
}
