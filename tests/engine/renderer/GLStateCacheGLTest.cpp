/*
 * Checks that the GL state cache skips calls that would leave driver state unchanged. Each test
 * resets glcall's per-function call counters after any setup, drives the cache through the GL::
 * wrappers for blending, vertex attribute masks, texture units and programs, and then compares the
 * counts with the state read back from GL. The blending test also expects StateBlock::defaultState
 * to follow what the cache last sent. RendererGLTest supplies the live context and _director.
 */
#include "engine/platform/GLCall.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/RenderState.h"
#include "tests/engine/renderer/RendererGLFixture.h"

#include <gtest/gtest.h>

using namespace engine;
using engine::testing::boundTexture2D;
using engine::testing::RendererGLTest;
using StateBlock = RenderState::StateBlock;

using GLStateCacheGL = RendererGLTest;

TEST_F(GLStateCacheGL, OneZeroBlendTwiceDisablesBlendingOnce)
{
    // Starting from a cache that knows nothing means the first ONE/ZERO call must reach the
    // driver.
    GL::invalidateStateCache();
    glcall::resetCallCounts();
    // The test expects ONE/ZERO to be treated as "blending off": one glDisable and no glBlendFunc,
    // and the repeat is skipped entirely.
    GL::blendFunc(GL_ONE, GL_ZERO);
    GL::blendFunc(GL_ONE, GL_ZERO);
    EXPECT_EQ(glcall::callCount(glcall::Fn::Disable), 1u);
    EXPECT_EQ(glcall::callCount(glcall::Fn::BlendFunc), 0u);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    // The default state block is expected to report blending off, with RS_BLEND among its bits.
    EXPECT_FALSE(StateBlock::defaultState->isBlend());
    EXPECT_TRUE(StateBlock::defaultState->getBits() & StateBlock::RS_BLEND);

    // A real blend function is expected to turn blending back on with one glEnable and set it with
    // one glBlendFunc; the counts keep growing from the last reset.
    GL::blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(glcall::callCount(glcall::Fn::Enable), 1u);
    EXPECT_EQ(glcall::callCount(glcall::Fn::BlendFunc), 1u);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    GLint source = 0;
    glGetIntegerv(GL_BLEND_SRC_RGB, &source);
    EXPECT_EQ(source, GL_SRC_ALPHA);
    EXPECT_TRUE(StateBlock::defaultState->isBlend());
    EXPECT_EQ(StateBlock::defaultState->getBlendSrc(), static_cast<GLenum>(GL_SRC_ALPHA));
    // After the switch, the expected bits flip: RS_BLEND clear and RS_BLEND_FUNC set.
    EXPECT_FALSE(StateBlock::defaultState->getBits() & StateBlock::RS_BLEND);
    EXPECT_TRUE(StateBlock::defaultState->getBits() & StateBlock::RS_BLEND_FUNC);
}

TEST_F(GLStateCacheGL, EnablingAttributeMasksThreeThenSevenEnablesOneArray)
{
    // Masks 0 then 3 leave arrays 0 and 1 enabled before the counters are reset.
    GL::enableVertexAttribs(0);
    GL::enableVertexAttribs(3);
    glcall::resetCallCounts();
    // 7 differs from 3 only in bit 2, so exactly one glEnableVertexAttribArray, for index 2, and
    // no disables.
    GL::enableVertexAttribs(7);
    EXPECT_EQ(glcall::callCount(glcall::Fn::EnableVertexAttribArray), 1u);
    EXPECT_EQ(glcall::callCount(glcall::Fn::DisableVertexAttribArray), 0u);
    GLint enabled = 0;
    glGetVertexAttribiv(2, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    EXPECT_EQ(enabled, GL_TRUE);

    // 7 again changes nothing. 1 clears bits 1 and 2, giving two disables while the enable count
    // stays at 1.
    GL::enableVertexAttribs(7);
    GL::enableVertexAttribs(1);
    EXPECT_EQ(glcall::callCount(glcall::Fn::EnableVertexAttribArray), 1u);
    EXPECT_EQ(glcall::callCount(glcall::Fn::DisableVertexAttribArray), 2u);
}

TEST_F(GLStateCacheGL, BindingOnAnotherUnitSwitchesTheActiveUnit)
{
    GLuint textures[2] = {};
    glGenTextures(2, textures);
    glcall::resetCallCounts();

    GL::bindTexture2D(textures[0]);
    GL::bindTexture2D(textures[0]);
    EXPECT_EQ(glcall::callCount(glcall::Fn::BindTexture), 1u);

    // Unit 3 has its own cached binding, so the same name is bound again there, and the active
    // unit is left at unit 3.
    GL::bindTexture2DN(3, textures[0]);
    EXPECT_EQ(glcall::callCount(glcall::Fn::BindTexture), 2u);
    GLint active = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    EXPECT_EQ(active, GL_TEXTURE0 + 3);
    EXPECT_EQ(boundTexture2D(GL_TEXTURE3), static_cast<GLint>(textures[0]));

    // Deleting through GL:: rather than glDeleteTextures lets the cache drop the names too.
    GL::deleteTexture(textures[0]);
    GL::deleteTexture(textures[1]);
}

TEST_F(GLStateCacheGL, DeletingATextureForgetsItOnEveryUnit)
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    GL::bindTexture2DN(0, texture);
    GL::bindTexture2DN(2, texture);
    GL::deleteTexture(texture);

    // GL hands the same name out again; both units must really bind it.
    GLuint again = 0;
    glGenTextures(1, &again);
    glcall::resetCallCounts();
    GL::bindTexture2DN(0, again);
    GL::bindTexture2DN(2, again);
    // Had the cache kept the deleted name on either unit, that bind would be skipped and the count
    // would fall below 2.
    EXPECT_EQ(glcall::callCount(glcall::Fn::BindTexture), 2u);
    GL::deleteTexture(again);
}

TEST_F(GLStateCacheGL, UsingTheCurrentProgramIsSkippedUntilItIsDeleted)
{
    const GLuint program = glCreateProgram();
    glcall::resetCallCounts();
    GL::useProgram(program);
    GL::useProgram(program);
    EXPECT_EQ(glcall::callCount(glcall::Fn::UseProgram), 1u);
    // Deleting the current program through the cache is expected to stop useProgram(0) from being
    // skipped: it goes out once, the repeat does not, so two calls in all.
    GL::deleteProgram(program);
    GL::useProgram(0);
    GL::useProgram(0);
    EXPECT_EQ(glcall::callCount(glcall::Fn::UseProgram), 2u);
}

TEST_F(GLStateCacheGL, InvalidatingForgetsEverythingAndResetsTheMatrixStacks)
{
    // Puts each cached piece of state at a known value and moves the top of the modelview stack 5
    // along x.
    GL::useProgram(0);
    GL::enableVertexAttribs(0);
    GL::bindTexture2D(0);
    GL::blendFunc(GL_ONE, GL_ZERO);
    _director->pushMatrix(Director::MatrixStackType::MODELVIEW);
    Mat4 moved;
    moved.translate(5.0f, 0.0f, 0.0f);
    _director->loadMatrix(Director::MatrixStackType::MODELVIEW, moved);

    // After invalidation, each of the same calls must reach GL again once, except the attribute
    // mask.
    GL::invalidateStateCache();
    glcall::resetCallCounts();
    GL::useProgram(0);
    GL::bindTexture2D(0);
    GL::blendFunc(GL_ONE, GL_ZERO);
    GL::enableVertexAttribs(0);
    EXPECT_EQ(glcall::callCount(glcall::Fn::UseProgram), 1u);
    EXPECT_EQ(glcall::callCount(glcall::Fn::BindTexture), 1u);
    EXPECT_EQ(glcall::callCount(glcall::Fn::Disable), 1u);
    // The attribute flags start at 0, which matches "none enabled".
    EXPECT_EQ(glcall::callCount(glcall::Fn::DisableVertexAttribArray), 0u);
    // The test reads the x translation at m[12]. 0 shows the stack was reset rather than left at
    // the pushed, moved matrix.
    EXPECT_EQ(_director->getMatrix(Director::MatrixStackType::MODELVIEW).m[12], 0.0f);
}
