/*
 * Checks state blocks without drawing: a new block's defaults, which setters mark a state, and
 * that restoring with nothing marked makes no GL call. In the cases here a setter marks a state
 * only when the value it leaves differs from the default. Setting the default, or leaving a value
 * and then returning to it, leaves no bit.
 */
#include "engine/base/Director.h"
#include "engine/platform/GLCall.h"
#include "engine/renderer/RenderState.h"

#include <gtest/gtest.h>

#include <functional>

using namespace engine;
using StateBlock = RenderState::StateBlock;

TEST(RenderStateBlock, NewBlockHasTheDefaultsAndNoBits)
{
    StateBlock* block = StateBlock::create();
    EXPECT_FALSE(block->isCullFace());
    EXPECT_TRUE(block->isDepthTest());
    EXPECT_FALSE(block->isDepthWrite());
    EXPECT_EQ(block->getDepthFunction(), static_cast<GLenum>(GL_LESS));
    EXPECT_TRUE(block->isBlend());
    EXPECT_EQ(block->getBlendSrc(), static_cast<GLenum>(GL_ONE));
    EXPECT_EQ(block->getBlendDst(), static_cast<GLenum>(GL_ZERO));
    EXPECT_EQ(block->getCullFaceSide(), static_cast<GLenum>(GL_BACK));
    EXPECT_EQ(block->getFrontFace(), static_cast<GLenum>(GL_CCW));
    // The values are set but nothing is marked, so a fresh block on its own carries no state
    // change.
    EXPECT_EQ(block->getBits(), 0u);
}

TEST(RenderStateBlock, SettersMarkOnlyValuesThatDifferFromTheDefaults)
{
    struct Case {
        const char* what;
        std::function<void(StateBlock*)> set;
        uint32_t bits;
    };
    // Each case uses a fresh block, so the expected bits are what that setter alone leaves.
    const Case cases[] = {
        {"depth write on", [](StateBlock* b) { b->setDepthWrite(true); }, StateBlock::RS_DEPTH_WRITE},
        {"depth write off", [](StateBlock* b) { b->setDepthWrite(false); }, 0},
        {"blend off", [](StateBlock* b) { b->setBlend(false); }, StateBlock::RS_BLEND},
        {"blend on", [](StateBlock* b) { b->setBlend(true); }, 0},
        {"depth test off", [](StateBlock* b) { b->setDepthTest(false); }, StateBlock::RS_DEPTH_TEST},
        {"cull face on", [](StateBlock* b) { b->setCullFace(true); }, StateBlock::RS_CULL_FACE},
        {"front culled", [](StateBlock* b) { b->setCullFaceSide(GL_FRONT); }, StateBlock::RS_CULL_FACE_SIDE},
        {"back culled", [](StateBlock* b) { b->setCullFaceSide(GL_BACK); }, 0},
        {"depth function less or equal", [](StateBlock* b) { b->setDepthFunction(GL_LEQUAL); },
         StateBlock::RS_DEPTH_FUNC},
        {"depth function less", [](StateBlock* b) { b->setDepthFunction(GL_LESS); }, 0},
        {"alpha blending",
         [](StateBlock* b) {
             // Changing both factors sets one function bit, not one bit per factor.
             b->setBlendSrc(GL_SRC_ALPHA);
             b->setBlendDst(GL_ONE_MINUS_SRC_ALPHA);
         },
         StateBlock::RS_BLEND_FUNC},
        {"factors back to one, zero",
         [](StateBlock* b) {
             // The destination stays zero and the source returns to one, so the pair equals the
             // default and the mark is dropped again.
             b->setBlendSrc(GL_SRC_ALPHA);
             b->setBlendSrc(GL_ONE);
         },
         0},
    };
    for (const Case& c : cases) {
        StateBlock* block = StateBlock::create();
        c.set(block);
        EXPECT_EQ(block->getBits(), c.bits) << c.what;
    }
}

TEST(RenderStateBlock, RestoreWithNothingMarkedMakesNoGlCall)
{
    // Getting the director makes the shared default block exist. The asserts stop the test if it
    // is missing or already marks states.
    Director::getInstance();
    ASSERT_NE(StateBlock::defaultState, nullptr);
    ASSERT_EQ(StateBlock::defaultState->getBits(), 0u);

    glcall::resetCallCounts();
    StateBlock::restore(0);
    uint64_t total = 0;
    // Sums the count of every wrapped function up to Count_, so any GL call at all fails the test.
    for (size_t i = 0; i < static_cast<size_t>(glcall::Fn::Count_); ++i)
        total += glcall::callCount(static_cast<glcall::Fn>(i));
    EXPECT_EQ(total, 0u);
}
