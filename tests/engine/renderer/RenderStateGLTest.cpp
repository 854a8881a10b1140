/*
 * Binds state blocks in a live GL context and checks how binding keeps GL and the shared default
 * block in step. In these tests the default block marks the states that differ from the defaults
 * in GL. bind first puts back the marked states the new block does not set and then applies its
 * own, while bindNoRestore applies its states without putting anything back. restore(mask) puts
 * back every marked state outside the mask.
 */
#include "engine/platform/GLCall.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/RenderState.h"
#include "tests/engine/renderer/RendererGLFixture.h"

#include <gtest/gtest.h>

using namespace engine;
using engine::testing::RendererGLTest;
using StateBlock = RenderState::StateBlock;

using RenderStateBlockGL = RendererGLTest;

namespace {

// Queries GL directly, so the check sees the driver's mask rather than any cached value.
bool depthWriteMask()
{
    GLboolean mask = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
    return mask == GL_TRUE;
}

} // namespace

TEST_F(RenderStateBlockGL, BlockWithOnlyDepthWriteRestoresTheRestThenSetsTheMask)
{
    // bindNoRestore leaves culling and its side marked in the default block for the next bind to
    // undo.
    StateBlock* culling = StateBlock::create();
    culling->setCullFace(true);
    culling->setCullFaceSide(GL_FRONT);
    culling->bindNoRestore();
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    const uint32_t marked = StateBlock::defaultState->getBits();
    EXPECT_TRUE(marked & StateBlock::RS_CULL_FACE);
    EXPECT_TRUE(marked & StateBlock::RS_CULL_FACE_SIDE);

    StateBlock* depthWrite = StateBlock::create();
    depthWrite->setDepthWrite(true);
    EXPECT_EQ(depthWrite->getBits(), 0x10u);

    // Only calls made by bind are counted. Culling goes back to off with back faces culled, and
    // depth write costs one DepthMask call.
    glcall::resetCallCounts();
    depthWrite->bind();
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    GLint side = 0;
    glGetIntegerv(GL_CULL_FACE_MODE, &side);
    EXPECT_EQ(side, GL_BACK);
    EXPECT_TRUE(depthWriteMask());
    EXPECT_EQ(glcall::callCount(glcall::Fn::DepthMask), 1u);
    EXPECT_EQ(StateBlock::defaultState->getBits() & (StateBlock::RS_CULL_FACE | StateBlock::RS_CULL_FACE_SIDE), 0u);
    EXPECT_TRUE(StateBlock::defaultState->getBits() & StateBlock::RS_DEPTH_WRITE);
    EXPECT_TRUE(StateBlock::defaultState->isDepthWrite());

    // Bound again: nothing differs from the default block any more.
    glcall::resetCallCounts();
    depthWrite->bind();
    EXPECT_EQ(glcall::callCount(glcall::Fn::DepthMask), 0u);
}

TEST_F(RenderStateBlockGL, RestoringBothBlendBitsLeavesBlendingOff)
{
    StateBlock* additive = StateBlock::create();
    additive->setBlendSrc(GL_SRC_ALPHA);
    additive->setBlendDst(GL_ONE);
    additive->bindNoRestore();
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    // The default block is told blending is off while GL is matched by hand, so restore(0) finds
    // both blend bits marked.
    StateBlock::defaultState->setBlend(false);
    glDisable(GL_BLEND);

    StateBlock::restore(0);
    // The blend enable goes back on, then the factors (one, zero) switch it off.
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(StateBlock::defaultState->isBlend());
    EXPECT_EQ(StateBlock::defaultState->getBits(), static_cast<uint32_t>(StateBlock::RS_BLEND));
    EXPECT_EQ(StateBlock::defaultState->getBlendSrc(), static_cast<GLenum>(GL_ONE));
}

TEST_F(RenderStateBlockGL, RestoreKeepsTheOverriddenStates)
{
    StateBlock* block = StateBlock::create();
    block->setDepthTest(false);
    block->setDepthWrite(true);
    block->bindNoRestore();

    // Depth write is in the mask and stays on. Only depth test is put back, and it loses its mark.
    StateBlock::restore(StateBlock::RS_DEPTH_WRITE);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(depthWriteMask());
    EXPECT_EQ(StateBlock::defaultState->getBits() & StateBlock::RS_DEPTH_WRITE,
              static_cast<uint32_t>(StateBlock::RS_DEPTH_WRITE));
    EXPECT_FALSE(StateBlock::defaultState->getBits() & StateBlock::RS_DEPTH_TEST);
}
