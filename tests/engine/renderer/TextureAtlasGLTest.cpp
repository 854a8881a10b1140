/*
 * Drives TextureAtlas with a real renderer and GL context. A 1 x 1 white texture backs a
 * PeekAtlas, tests write quads tagged by the red value of their colour, and then they check the
 * quad array, the dirty flag, the GL call counters and what reached the vertex buffer. Quads live
 * in a fixed-capacity array whose in-use count grows through update or insert and shrinks through
 * removal. The GL buffers are generated on the first draw and re-sized by the draw that follows an
 * init or resize, and a dirty atlas uploads every quad in use at draw time. The last test hands
 * the atlas to a BatchCommand and checks the rendered pixels.
 */
#include "engine/platform/GLCall.h"
#include "engine/renderer/BatchCommand.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureAtlas.h"
#include "tests/engine/renderer/RendererGLFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace engine;
using engine::testing::clipQuad;
using engine::testing::rgba;

namespace {

// Exposes the vertex buffer so a test can read what reached the driver.
class PeekAtlas : public TextureAtlas {
public:
    GLuint vertexBuffer() const { return _buffersVBO[0]; }
};

// A quad told apart by its colour.
V3F_C4B_T2F_Quad colouredQuad(uint8_t tag)
{
    // Spans the whole clip space so that a draw covers the screen; the tag goes in the red
    // channel.
    return clipQuad(-1.0f, -1.0f, 1.0f, 1.0f, Color4B(tag, 0, 0, 255));
}

uint8_t tagOf(const V3F_C4B_T2F_Quad& quad)
{
    return quad.tl.colors.r;
}

bool isZero(const V3F_C4B_T2F_Quad& quad)
{
    // Compares the raw bytes with a value-initialised quad, which tells whether a slot still holds
    // zeros.
    static const V3F_C4B_T2F_Quad zero{};
    return std::memcmp(&quad, &zero, sizeof(quad)) == 0;
}

class TextureAtlasGL : public engine::testing::RendererGLTest {
protected:
    void SetUp() override
    {
        RendererGLTest::SetUp();
        // If the base fixture failed or was skipped, no texture or atlas is made.
        if (HasFatalFailure() || IsSkipped())
            return;
        _texture = new Texture2D;
        const uint8_t white[4] = {255, 255, 255, 255};
        // A 1 x 1 white RGBA8888 texture that every atlas in these tests draws from.
        ASSERT_TRUE(_texture->initWithData(white, 4, PixelFormat::RGBA8888, 1, 1, Size(1, 1)));
        _atlas = new PeekAtlas;
    }

    void TearDown() override
    {
        // The atlas is released first because it holds a reference on the texture.
        safeRelease(_atlas);
        safeRelease(_texture);
        RendererGLTest::TearDown();
    }

    std::vector<uint8_t> tags() const
    {
        std::vector<uint8_t> result;
        // Lists the tags of the slots in use only, so slots past getTotalQuads never appear.
        for (int32_t i = 0; i < _atlas->getTotalQuads(); ++i)
            result.push_back(tagOf(_atlas->getQuads()[i]));
        return result;
    }

    void fill(int32_t count)
    {
        // Writes tags 1..count into slots 0..count-1, so fill(3) gives {1, 2, 3}.
        for (int32_t i = 0; i < count; ++i) {
            const V3F_C4B_T2F_Quad quad = colouredQuad(static_cast<uint8_t>(i + 1));
            _atlas->updateQuad(&quad, i);
        }
    }

    Texture2D* _texture = nullptr;
    PeekAtlas* _atlas = nullptr;
};

} // namespace

TEST_F(TextureAtlasGL, StartsEmptyAndRetainsItsTexture)
{
    const uint32_t before = _texture->getReferenceCount();
    // initWithTexture takes a reference on the texture and starts dirty, so the first draw
    // uploads.
    ASSERT_TRUE(_atlas->initWithTexture(_texture, 10));
    EXPECT_EQ(_atlas->getCapacity(), 10);
    EXPECT_EQ(_atlas->getTotalQuads(), 0);
    EXPECT_EQ(_atlas->getTexture(), _texture);
    EXPECT_EQ(_texture->getReferenceCount(), before + 1);
    EXPECT_TRUE(_atlas->isDirty());
    EXPECT_EQ(_atlas->getDescription(), "<TextureAtlas | totalQuads = 0>");
}

TEST_F(TextureAtlasGL, ACapacityOfZeroIsAnEmptyAtlasAndANegativeOneIsRefused)
{
    ASSERT_TRUE(_atlas->initWithTexture(_texture, 0));
    EXPECT_EQ(_atlas->getCapacity(), 0);
    glcall::resetCallCounts();
    // A zero-capacity atlas initialises but makes no draw call.
    _atlas->drawQuads();
    EXPECT_EQ(glcall::drawCallCount(), 0u);

    auto* refused = new TextureAtlas;
    // Negative capacities are refused by both init and resize, and the capacity stays 0.
    EXPECT_FALSE(refused->initWithTexture(_texture, -1));
    EXPECT_FALSE(refused->resizeCapacity(-5));
    EXPECT_EQ(refused->getCapacity(), 0);
    refused->release();
}

TEST_F(TextureAtlasGL, UpdatingASlotBeyondTheQuadsInUseCoversItAndKeepsTheGapZeroed)
{
    ASSERT_TRUE(_atlas->initWithTexture(_texture, 10));
    const V3F_C4B_T2F_Quad quad = colouredQuad(9);
    // Writing slot 5 of an empty atlas raises the in-use count to 6, while slots 0 to 4 stay zero.
    _atlas->updateQuad(&quad, 5);
    EXPECT_EQ(_atlas->getTotalQuads(), 6);
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(isZero(_atlas->getQuads()[i])) << "slot " << i;
    EXPECT_EQ(tagOf(_atlas->getQuads()[5]), 9);

    // A smaller slot leaves the count alone.
    _atlas->updateQuad(&quad, 2);
    EXPECT_EQ(_atlas->getTotalQuads(), 6);
}

TEST_F(TextureAtlasGL, SlotsOutsideTheCapacityAreRefused)
{
    ASSERT_TRUE(_atlas->initWithTexture(_texture, 4));
    fill(2);
    const size_t linesBefore = logLines().size();
    const V3F_C4B_T2F_Quad quad = colouredQuad(77);
    _atlas->updateQuad(&quad, 4);
    _atlas->updateQuad(&quad, -1);
    _atlas->insertQuad(&quad, 4);
    _atlas->insertQuad(&quad, -1);
    _atlas->removeQuadAtIndex(2);
    _atlas->removeQuadAtIndex(-1);
    EXPECT_EQ(tags(), (std::vector<uint8_t>{1, 2}));
    // Six refused calls, each logging one line: slot 4 is past capacity 4 for update and insert,
    // -1 is refused by all three calls, and removing slot 2 fails because only two quads are in
    // use.
    EXPECT_EQ(logLines().size() - linesBefore, 6u);

    fill(4);
    _atlas->insertQuad(&quad, 0); // full
    EXPECT_EQ(tags(), (std::vector<uint8_t>{1, 2, 3, 4}));
}

TEST_F(TextureAtlasGL, InsertingAtTheFrontMovesTheOthersUp)
{
    ASSERT_TRUE(_atlas->initWithTexture(_texture, 5));
    fill(3);
    const V3F_C4B_T2F_Quad quad = colouredQuad(40);
    // Cleared first so the check below shows that insertQuad marks the atlas dirty.
    _atlas->setDirty(false);
    _atlas->insertQuad(&quad, 0);
    EXPECT_EQ(tags(), (std::vector<uint8_t>{40, 1, 2, 3}));
    EXPECT_TRUE(_atlas->isDirty());

    // At the end: nothing moves.
    const V3F_C4B_T2F_Quad last = colouredQuad(50);
    _atlas->insertQuad(&last, 4);
    EXPECT_EQ(tags(), (std::vector<uint8_t>{40, 1, 2, 3, 50}));
}

TEST_F(TextureAtlasGL, InsertingBeyondTheQuadsInUseFillsTheSlotLikeAnUpdate)
{
    ASSERT_TRUE(_atlas->initWithTexture(_texture, 8));
    fill(2);
    const V3F_C4B_T2F_Quad quad = colouredQuad(60);
    // Slot 5 is past the two quads in use, so slots 2 to 4 stay zero and the count becomes 6, as
    // updateQuad would do.
    _atlas->insertQuad(&quad, 5);
    EXPECT_EQ(tags(), (std::vector<uint8_t>{1, 2, 0, 0, 0, 60}));
}

TEST_F(TextureAtlasGL, RemovingAQuadMovesTheLaterOnesDownAndRemovingAllKeepsTheCapacity)
{
    ASSERT_TRUE(_atlas->initWithTexture(_texture, 5));
    fill(4);
    _atlas->removeQuadAtIndex(1);
    EXPECT_EQ(tags(), (std::vector<uint8_t>{1, 3, 4}));
    // Removing the last quad in use moves nothing.
    _atlas->removeQuadAtIndex(2);
    EXPECT_EQ(tags(), (std::vector<uint8_t>{1, 3}));

    _atlas->removeAllQuads();
    EXPECT_EQ(_atlas->getTotalQuads(), 0);
    EXPECT_EQ(_atlas->getCapacity(), 5);
}

TEST_F(TextureAtlasGL, ResizingKeepsTheFirstQuadsAndZeroesTheNewSlots)
{
    ASSERT_TRUE(_atlas->initWithTexture(_texture, 6));
    fill(6);
    // Shrinking from 6 to 4 drops the quads tagged 5 and 6.
    ASSERT_TRUE(_atlas->resizeCapacity(4));
    EXPECT_EQ(_atlas->getCapacity(), 4);
    EXPECT_EQ(tags(), (std::vector<uint8_t>{1, 2, 3, 4}));

    ASSERT_TRUE(_atlas->resizeCapacity(40));
    EXPECT_EQ(_atlas->getCapacity(), 40);
    EXPECT_EQ(tags(), (std::vector<uint8_t>{1, 2, 3, 4}));
    for (int i = 4; i < 40; ++i)
        ASSERT_TRUE(isZero(_atlas->getQuads()[i])) << "slot " << i;

    // The index pattern covers the new slots: the last quad draws.
    const V3F_C4B_T2F_Quad quad = colouredQuad(99);
    _atlas->updateQuad(&quad, 39);
    _renderer->clearDrawStats();
    _atlas->drawQuads();
    // drawQuads draws every quad in use, 40 here including the zero ones, at 6 indices each: 240
    // vertices.
    EXPECT_EQ(_renderer->getDrawnVertices(), 40 * 6);

    // Capacity 0 leaves no quads in use and getQuads returning nullptr.
    ASSERT_TRUE(_atlas->resizeCapacity(0));
    EXPECT_EQ(_atlas->getTotalQuads(), 0);
    EXPECT_EQ(_atlas->getQuads(), nullptr);
}

TEST_F(TextureAtlasGL, DrawingAPrefixOfADirtyAtlasUploadsEveryQuadInUse)
{
    ASSERT_TRUE(_atlas->initWithTexture(_texture, 16));
    fill(10);
    glcall::resetCallCounts();
    _renderer->clearDrawStats();
    // Drawing 2 of 10 dirty quads still uploads all 10 in one glBufferSubData, then draws 2 x 6 =
    // 12 vertices in one call and clears the dirty flag.
    _atlas->drawNumberOfQuads(2);

    EXPECT_EQ(glcall::callCount(glcall::Fn::BufferSubData), 1u);
    EXPECT_EQ(glcall::drawCallCount(), 1u);
    EXPECT_EQ(_renderer->getDrawnBatches(), 1);
    EXPECT_EQ(_renderer->getDrawnVertices(), 12);
    EXPECT_FALSE(_atlas->isDirty());

    std::vector<V3F_C4B_T2F_Quad> uploaded(10);
    glBindBuffer(GL_ARRAY_BUFFER, _atlas->vertexBuffer());
    // Reads the vertex buffer back to check that all ten tags arrived, not only the two that were
    // drawn.
    glGetBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(sizeof(V3F_C4B_T2F_Quad) * 10), uploaded.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(tagOf(uploaded[static_cast<size_t>(i)]), i + 1) << "slot " << i;

    // Clean: no second upload.
    glcall::resetCallCounts();
    _atlas->drawNumberOfQuads(2);
    EXPECT_EQ(glcall::callCount(glcall::Fn::BufferSubData), 0u);
}

TEST_F(TextureAtlasGL, TheGLBuffersWaitForTheFirstDrawAndFollowAResize)
{
    glcall::resetCallCounts();
    ASSERT_TRUE(_atlas->initWithTexture(_texture, 4));
    fill(4);
    // Init and updates touch no GL buffer; the first draw generates the buffers with one
    // glGenBuffers call and sizes them with two glBufferData calls.
    EXPECT_EQ(glcall::callCount(glcall::Fn::GenBuffers), 0u);
    EXPECT_EQ(glcall::callCount(glcall::Fn::BufferData), 0u);

    _atlas->drawQuads();
    EXPECT_EQ(glcall::callCount(glcall::Fn::GenBuffers), 1u);
    EXPECT_EQ(glcall::callCount(glcall::Fn::BufferData), 2u);
    EXPECT_EQ(glcall::drawCallCount(), 1u);

    glcall::resetCallCounts();
    // Resizing reuses the existing buffers: there is no new glGenBuffers, and the two glBufferData
    // calls wait for the next draw, which re-sizes them and carries all 8 quads.
    ASSERT_TRUE(_atlas->resizeCapacity(8));
    fill(8);
    EXPECT_EQ(glcall::callCount(glcall::Fn::BufferData), 0u);
    _atlas->drawQuads();
    EXPECT_EQ(glcall::callCount(glcall::Fn::GenBuffers), 0u);
    EXPECT_EQ(glcall::callCount(glcall::Fn::BufferData), 2u);

    std::vector<V3F_C4B_T2F_Quad> uploaded(8);
    glBindBuffer(GL_ARRAY_BUFFER, _atlas->vertexBuffer());
    glGetBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(sizeof(V3F_C4B_T2F_Quad) * 8), uploaded.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(tagOf(uploaded[static_cast<size_t>(i)]), i + 1) << "slot " << i;
}

TEST_F(TextureAtlasGL, ADrawOfMoreQuadsThanAreInUseIsClamped)
{
    ASSERT_TRUE(_atlas->initWithTexture(_texture, 16));
    fill(3);
    _renderer->clearDrawStats();
    // The request for 20 quads is clamped to the 3 in use, giving 18 vertices; 0 and -4 draw
    // nothing, so the batch count stays 1.
    _atlas->drawNumberOfQuads(20);
    EXPECT_EQ(_renderer->getDrawnVertices(), 18);
    _atlas->drawNumberOfQuads(0);
    _atlas->drawNumberOfQuads(-4);
    EXPECT_EQ(_renderer->getDrawnBatches(), 1);
}

TEST_F(TextureAtlasGL, ABatchCommandDrawsTheWholeAtlasInOneCall)
{
    ASSERT_TRUE(_atlas->initWithTexture(_texture, 4));
    const V3F_C4B_T2F_Quad left = clipQuad(-1.0f, -1.0f, 0.0f, 1.0f, Color4B(255, 0, 0, 255));
    const V3F_C4B_T2F_Quad right = clipQuad(0.0f, -1.0f, 1.0f, 1.0f, Color4B(0, 255, 0, 255));
    _atlas->updateQuad(&left, 0);
    _atlas->updateQuad(&right, 1);

    GLProgram* program = GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR);
    ASSERT_NE(program, nullptr);
    BatchCommand command;
    // The command takes its texture from the atlas, so its texture ID is the white texture's name.
    command.init(0.0f, program, BlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA}, _atlas, Mat4::IDENTITY, 0);
    EXPECT_EQ(command.getTextureID(), _texture->getName());

    clearScreen();
    _renderer->addCommand(&command);
    glcall::resetCallCounts();
    // The two half-screen quads render in one draw call; a pixel in the left half reads red and
    // one in the right half reads green.
    _renderer->render();
    EXPECT_EQ(glcall::drawCallCount(), 1u);
    EXPECT_EQ(pixel(10, 32), rgba(255, 0, 0));
    EXPECT_EQ(pixel(54, 32), rgba(0, 255, 0));
}
