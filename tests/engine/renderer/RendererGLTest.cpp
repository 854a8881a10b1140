/*
 * Drives the renderer against a live GL context and checks batching, ordering and state handling
 * by counting wrapped GL calls and reading back pixels. The fixture builds a plain program state,
 * a state with a colour uniform and a 1 x 1 white texture. Its helper methods make quad and
 * triangle commands whose vertices, indices and command objects live in member containers until
 * the test ends. Tests add commands, render through renderCountingDraws, which resets the counters
 * and ties the renderer's batch count to the GL draw count, then compare counts and pixels. Pixels
 * are on the 64-pixel test window, where clip -1..1 spans 0..64.
 */
#include "engine/base/DebuggerFlag.h"
#include "engine/platform/GLCall.h"
#include "engine/renderer/CustomCommand.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/GroupCommand.h"
#include "engine/renderer/QuadCommand.h"
#include "engine/renderer/RenderState.h"
#include "engine/renderer/TrianglesCommand.h"
#include "engine/renderer/UniformTrianglesCommand.h"
#include "tests/engine/renderer/RendererGLFixture.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <vector>

using namespace engine;
using engine::testing::clipQuad;
using engine::testing::fullScreenQuad;
using engine::testing::rgba;

namespace {

const Color4B kRed(255, 0, 0, 255);
const Color4B kGreen(0, 255, 0, 255);
const Color4B kBlue(0, 0, 255, 255);
const Color4B kWhite(255, 255, 255, 255);

// Adds the shared program states, the white texture and the command builders to the GL fixture.
class RendererGL : public engine::testing::RendererGLTest {
protected:
    void SetUp() override
    {
        RendererGLTest::SetUp();
        // If the base setup failed or skipped the test, nothing below may touch GL, so it returns
        // before making states or textures.
        if (HasFatalFailure() || IsSkipped())
            return;
        // Commands built without a state get this one. The uniform-colour state below is the one
        // whose uniform keeps commands from batching.
        _state = GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP);
        ASSERT_NE(_state, nullptr);
        _uColorState = GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_U_COLOR);
        ASSERT_NE(_uColorState, nullptr);
        // White makes the uniform-colour program draw what a plain white quad would, until a test
        // sets another colour.
        _uColorState->setUniformVec4("u_color", Vec4(1.0f, 1.0f, 1.0f, 1.0f));

        // One white texel: the vertex colours show as they are.
        glcall::genTextures(1, &_white);
        GL::bindTexture2D(_white);
        const uint8_t texel[4] = {255, 255, 255, 255};
        glcall::texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
        // With nearest filtering the single-level texture is complete without mipmaps, so sampling
        // returns the white texel.
        glcall::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glcall::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        clearScreen();
    }

    void TearDown() override
    {
        // The texture is deleted only if setup got as far as making it. The debugger flag is
        // always reset because one test turns it on.
        if (_white)
            GL::deleteTexture(_white);
        setDebuggerPresent(false);
        RendererGLTest::TearDown();
    }

    // A quad command over the given quads, kept alive for the test.
    QuadCommand* quads(float globalOrder, std::vector<V3F_C4B_T2F_Quad> data, GLProgramState* state = nullptr,
                       const Mat4& mv = Mat4::IDENTITY)
    {
        // A deque keeps earlier elements in place when new ones are appended, so pointers given to
        // earlier commands stay valid.
        _quadData.push_back(std::move(data));
        std::vector<V3F_C4B_T2F_Quad>& stored = _quadData.back();
        _quadCommands.emplace_back(std::make_unique<QuadCommand>());
        QuadCommand* command = _quadCommands.back().get();
        // The command points into the stored copy, since data has been moved from. A null state
        // falls back to the plain one.
        command->init(globalOrder, _white, state ? state : _state, BlendFunc(), stored.data(),
                      static_cast<int32_t>(stored.size()), mv, 0);
        return command;
    }

    QuadCommand* quad(float globalOrder, const Color4B& color, GLProgramState* state = nullptr)
    {
        return quads(globalOrder, {fullScreenQuad(color)}, state);
    }

    // Triangles over the full screen: the first three vertices make one big
    // triangle, the rest are padding; the indices repeat that triangle.
    TrianglesCommand* triangles(int32_t vertexCount, int32_t indexCount, const Color4B& color,
                                GLProgramState* state = nullptr, float globalOrder = 0.0f)
    {
        // emplace_back returns the new vector, sized to vertexCount; every vertex is overwritten
        // below.
        std::vector<V3F_C4B_T2F>& verts = _vertexData.emplace_back(static_cast<size_t>(vertexCount));
        for (V3F_C4B_T2F& vertex : verts)
            vertex = {Vec3(-1.0f, -1.0f, 0.0f), color, Tex2F(0.0f, 0.0f)};
        // The vertices (-1,-1), (3,-1) and (-1,3) form one triangle whose hypotenuse passes
        // through (1,1), so it covers the whole clip square. With fewer than three vertices, every
        // vertex stays at the corner.
        if (vertexCount >= 3) {
            verts[1].vertices = Vec3(3.0f, -1.0f, 0.0f);
            verts[2].vertices = Vec3(-1.0f, 3.0f, 0.0f);
        }
        std::vector<unsigned short>& indices = _indexData.emplace_back(static_cast<size_t>(indexCount));
        // Indices cycle 0, 1, 2, so any index count redraws the same triangle; 24573 indices are
        // 8191 repeats. Below three vertices all indices are 0 to stay in range.
        for (int32_t i = 0; i < indexCount; ++i)
            indices[static_cast<size_t>(i)] = static_cast<unsigned short>(vertexCount >= 3 ? i % 3 : 0);

        TrianglesCommand::Triangles data{verts.data(), indices.data(), vertexCount, indexCount};
        _triangleCommands.emplace_back(std::make_unique<TrianglesCommand>());
        TrianglesCommand* command = _triangleCommands.back().get();
        command->init(globalOrder, _white, state ? state : _state, BlendFunc(), data, Mat4::IDENTITY, 0);
        return command;
    }

    // One quad as triangles: by default as a sprite draws it, its four
    // vertices and the indices 0, 1, 2, 3, 2, 1.
    TrianglesCommand* quadTriangles(const V3F_C4B_T2F_Quad& quad,
                                    std::vector<unsigned short> indices = {0, 1, 2, 3, 2, 1})
    {
        // With the order tl, bl, tr, br, indices 0, 1, 2 are tl, bl, tr and 3, 2, 1 are br, tr,
        // bl: the two halves of the quad.
        _vertexData.push_back({quad.tl, quad.bl, quad.tr, quad.br});
        _indexData.push_back(std::move(indices));
        // The counts are fixed at 4 and 6, so a custom index list must hold six entries.
        TrianglesCommand::Triangles data{_vertexData.back().data(), _indexData.back().data(), 4, 6};
        _triangleCommands.emplace_back(std::make_unique<TrianglesCommand>());
        TrianglesCommand* command = _triangleCommands.back().get();
        command->init(0.0f, _white, _state, BlendFunc(), data, Mat4::IDENTITY, 0);
        return command;
    }

    // Both ways of filling a buffer count as an upload, so these checks hold whichever path the
    // renderer takes.
    uint64_t uploadCount() const
    {
        return glcall::callCount(glcall::Fn::BufferData) + glcall::callCount(glcall::Fn::BufferSubData);
    }

    uint64_t renderCountingDraws(Renderer* renderer = nullptr)
    {
        renderer = renderer ? renderer : _renderer;
        // GL counts and renderer stats are reset together so both describe this one render. The
        // check below ties the renderer's batch count to the draws GL actually saw.
        glcall::resetCallCounts();
        renderer->clearDrawStats();
        renderer->render();
        EXPECT_EQ(static_cast<uint64_t>(renderer->getDrawnBatches()), glcall::drawCallCount());
        return glcall::drawCallCount();
    }

    GLProgramState* _state = nullptr;
    GLProgramState* _uColorState = nullptr;
    GLuint _white = 0;
    std::deque<std::vector<V3F_C4B_T2F_Quad>> _quadData;
    std::deque<std::vector<V3F_C4B_T2F>> _vertexData;
    std::deque<std::vector<unsigned short>> _indexData;
    // The commands are owned here until the fixture is destroyed, so the renderer's pointers stay
    // valid through every render.
    std::vector<std::unique_ptr<QuadCommand>> _quadCommands;
    std::vector<std::unique_ptr<TrianglesCommand>> _triangleCommands;
};

} // namespace

// Batching, counted through the GL wrapper.

TEST_F(RendererGL, AFullBatchOfQuadsIsOneDrawAndOneMoreIsTwo)
{
    // 4096 quads are 16384 vertices and 24576 indices, exactly one batch. Drawn vertices are
    // counted six per quad.
    for (int i = 0; i < 4096; ++i)
        _renderer->addCommand(quad(0.0f, kWhite));
    EXPECT_EQ(renderCountingDraws(), 1u);
    EXPECT_EQ(_renderer->getDrawnVertices(), 4096 * 6);

    // 4097 quads are one past the batch, so a second draw follows.
    for (int i = 0; i < 4097; ++i)
        _renderer->addCommand(quad(0.0f, kWhite));
    EXPECT_EQ(renderCountingDraws(), 2u);
}

TEST_F(RendererGL, ACommandOfMoreQuadsThanTheBatchIsDrawnInShares)
{
    // 8193 quads: two full batches and one; the last one is the visible one.
    std::vector<V3F_C4B_T2F_Quad> many(8192, clipQuad(-1.0f, -1.0f, 0.0f, 0.0f, kRed));
    // The first 8192 quads cover the bottom-left quarter in red, and only the last, in the top
    // right, is green.
    many.push_back(clipQuad(0.0f, 0.0f, 1.0f, 1.0f, kGreen));
    QuadCommand* command = quads(0.0f, many);
    _renderer->addCommand(command);
    // 8193 quads split into 4096, 4096 and 1, making three draws.
    EXPECT_EQ(renderCountingDraws(), 3u);
    EXPECT_EQ(_renderer->getDrawnVertices(), 8193 * 6);
    EXPECT_EQ(pixel(48, 48), rgba(0, 255, 0));
    EXPECT_EQ(pixel(16, 16), rgba(255, 0, 0));
    // Bottom right is covered by no quad and keeps the clear colour.
    EXPECT_EQ(pixel(48, 16), rgba(0, 0, 0));
    // The material was applied once for all three shares.
    EXPECT_EQ(glcall::callCount(glcall::Fn::UseProgram), 1u);
}

TEST_F(RendererGL, ACustomCommandBetweenTwoQuadsOfOneMaterialMakesTwoDraws)
{
    // A custom command between two batchable quads ends the first batch, so the quads cannot share
    // a draw; calls shows the function ran once.
    int calls = 0;
    CustomCommand custom;
    custom.init(0.0f);
    custom.func = [&calls] { ++calls; };

    _renderer->addCommand(quad(0.0f, kWhite));
    _renderer->addCommand(&custom);
    _renderer->addCommand(quad(0.0f, kWhite));
    EXPECT_EQ(renderCountingDraws(), 2u);
    EXPECT_EQ(calls, 1);

    // With nothing between them the two quads batch again, so the earlier split came from the
    // custom command.
    _renderer->addCommand(quad(0.0f, kWhite));
    _renderer->addCommand(quad(0.0f, kWhite));
    EXPECT_EQ(renderCountingDraws(), 1u);
}

TEST_F(RendererGL, AQuadWhoseStateCarriesAUniformIsDrawnAlone)
{
    QuadCommand* own = quad(0.0f, kWhite, _uColorState);
    // A material id of zero and skip batching come with a state carrying a uniform. The two quads
    // before it batch and the two after batch, making three draws.
    EXPECT_EQ(own->getMaterialID(), 0u);
    EXPECT_TRUE(own->isSkipBatching());

    _renderer->addCommand(quad(0.0f, kWhite));
    _renderer->addCommand(quad(0.0f, kWhite));
    _renderer->addCommand(own);
    _renderer->addCommand(quad(0.0f, kWhite));
    _renderer->addCommand(quad(0.0f, kWhite));
    EXPECT_EQ(renderCountingDraws(), 3u);
}

TEST_F(RendererGL, TrianglesWithAUniformShareTheBuffersButStartNewDraws)
{
    // Each uniform-state command gets its own draw, yet only two uploads are expected in all, one
    // for vertices and one for indices.
    _renderer->addCommand(triangles(3, 3, kWhite, _uColorState));
    _renderer->addCommand(triangles(3, 3, kWhite, _uColorState));
    EXPECT_EQ(renderCountingDraws(), 2u);
    EXPECT_EQ(uploadCount(), 2u);

    _renderer->addCommand(triangles(3, 3, kWhite));
    _renderer->addCommand(triangles(3, 3, kWhite));
    EXPECT_EQ(renderCountingDraws(), 1u);
}

TEST_F(RendererGL, TrianglesFillTheBatchExactlyAndOneMoreFlushesIt)
{
    struct Case {
        int32_t firstVertices, firstIndices, secondVertices, secondIndices;
        uint64_t draws;
    };
    const Case cases[] = {
        {16381, 3, 3, 3, 1},     // 16384 vertices fit
        {16382, 3, 3, 3, 2},     // 16385 would not
        {3, 24573, 3, 3, 1},     // 24576 indices fit
        {3, 24573, 3, 6, 2},     // 24579 would not
    };
    // Each case relies on render leaving the queue empty, so the next pair starts a fresh batch.
    for (const Case& c : cases) {
        _renderer->addCommand(triangles(c.firstVertices, c.firstIndices, kWhite));
        _renderer->addCommand(triangles(c.secondVertices, c.secondIndices, kWhite));
        EXPECT_EQ(renderCountingDraws(), c.draws) << c.firstVertices << " " << c.firstIndices;
    }
}

TEST_F(RendererGL, TrianglesOfQuadsTakeTheQuadIndicesUntilOtherTrianglesJoinThem)
{
    // Quads only: the vertices are uploaded, the indices are the quad index buffer's.
    _renderer->addCommand(quadTriangles(clipQuad(-1.0f, -1.0f, 0.0f, 1.0f, kRed)));
    _renderer->addCommand(quadTriangles(clipQuad(0.0f, -1.0f, 1.0f, 1.0f, kGreen)));
    // Two commands in the sprite pattern give one draw and a single vertex upload. The left half
    // is red and the right half green.
    EXPECT_EQ(renderCountingDraws(), 1u);
    EXPECT_EQ(uploadCount(), 1u);
    EXPECT_EQ(pixel(16, 32), rgba(255, 0, 0));
    EXPECT_EQ(pixel(48, 32), rgba(0, 255, 0));

    // Other triangles (the same two in another order) after a quad, then
    // quads again: every index in place, the vertices and the indices uploaded.
    clearScreen();
    _renderer->addCommand(quadTriangles(clipQuad(-1.0f, -1.0f, 0.0f, 0.0f, kRed)));
    // Reversed indices break the quad pattern, so the batch uploads its own indices as well: two
    // uploads, still one draw.
    _renderer->addCommand(quadTriangles(clipQuad(0.0f, -1.0f, 1.0f, 0.0f, kGreen), {3, 2, 1, 0, 1, 2}));
    _renderer->addCommand(quadTriangles(clipQuad(-1.0f, 0.0f, 0.0f, 1.0f, kBlue)));
    _renderer->addCommand(quadTriangles(clipQuad(0.0f, 0.0f, 1.0f, 1.0f, kWhite)));
    EXPECT_EQ(renderCountingDraws(), 1u);
    EXPECT_EQ(uploadCount(), 2u);
    EXPECT_EQ(pixel(16, 16), rgba(255, 0, 0));
    EXPECT_EQ(pixel(48, 16), rgba(0, 255, 0));
    EXPECT_EQ(pixel(16, 48), rgba(0, 0, 255));
    EXPECT_EQ(pixel(48, 48), rgba(255, 255, 255));
}

TEST_F(RendererGL, TrianglesOfSeveralQuadsTakeTheQuadIndicesOnlyInTheQuadPattern)
{
    // Two quads of one command after a sprite's: the pattern goes on, no index upload.
    const V3F_C4B_T2F_Quad left = clipQuad(-1.0f, -1.0f, 0.0f, 1.0f, kRed);
    const V3F_C4B_T2F_Quad top = clipQuad(0.0f, 0.0f, 1.0f, 1.0f, kGreen);
    const V3F_C4B_T2F_Quad bottom = clipQuad(0.0f, -1.0f, 1.0f, 0.0f, kBlue);
    struct Case {
        std::vector<unsigned short> indices;
        uint64_t uploads;
    };
    // In the first case the second command's indices carry the pattern on from 4, so the quad
    // index buffer serves all three quads. In the second case they do not, and indices are
    // uploaded too.
    const Case cases[] = {
        {{0, 1, 2, 3, 2, 1, 4, 5, 6, 7, 6, 5}, 1u},
        // The second quad's triangles turned around: its own indices.
        {{0, 1, 2, 3, 2, 1, 7, 6, 5, 4, 5, 6}, 2u},
    };
    for (const Case& c : cases) {
        clearScreen();
        _renderer->addCommand(quadTriangles(left));
        // Eight vertices in tl, bl, tr, br order for each quad, the top quad first, then the
        // bottom one.
        _vertexData.push_back({top.tl, top.bl, top.tr, top.br, bottom.tl, bottom.bl, bottom.tr, bottom.br});
        _indexData.push_back(c.indices);
        TrianglesCommand::Triangles data{_vertexData.back().data(), _indexData.back().data(), 8, 12};
        // emplace_back returns the new owning pointer, so this command is kept alive like the
        // others.
        TrianglesCommand* both = _triangleCommands.emplace_back(std::make_unique<TrianglesCommand>()).get();
        both->init(0.0f, _white, _state, BlendFunc(), data, Mat4::IDENTITY, 0);
        _renderer->addCommand(both);
        EXPECT_EQ(renderCountingDraws(), 1u);
        EXPECT_EQ(uploadCount(), c.uploads);
        EXPECT_EQ(pixel(16, 32), rgba(255, 0, 0));
        EXPECT_EQ(pixel(48, 48), rgba(0, 255, 0));
        EXPECT_EQ(pixel(48, 16), rgba(0, 0, 255));
    }
}

TEST_F(RendererGL, TrianglesCarryingTheirUniformsShareADrawOnlyWithEqualValues)
{
    // A program of its own model-view and a uniform colour, shared by every
    // command: the uniform records of its state do not keep them apart.
    GLProgramState* label = GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_LABEL_NORMAL);
    ASSERT_NE(label, nullptr);
    // The state has uniforms of its own, yet commands are still expected to share a material when
    // their uniform values agree.
    ASSERT_GT(label->getUniformCount(), 0u);
    const GLint textColor = label->getGLProgram()->getUniformLocation("u_textColor");
    ASSERT_GE(textColor, 0);

    std::deque<UniformTrianglesCommand> commands;
    // Quarter-screen quads at the left, moved by their model-view to where they show.
    auto add = [&](float dx, float dy, const Color4F& color, GLint location) {
        // Every quad is the bottom-left quarter. The translation by dx, dy, where 1 is half the
        // screen, moves it into its own quarter.
        const V3F_C4B_T2F_Quad q = clipQuad(-1.0f, -1.0f, 0.0f, 0.0f, kWhite);
        _vertexData.push_back({q.tl, q.bl, q.tr, q.br});
        _indexData.push_back({0, 1, 2, 3, 2, 1});
        Mat4 mv;
        mv.translate(dx, dy, 0.0f);
        // Of the two uniforms passed, only the one with a real location is kept, as the count of 1
        // below checks.
        const UniformTrianglesCommand::Uniform uniforms[] = {{-1, Color4F(1.0f, 1.0f, 1.0f, 1.0f)},
                                                             {location, color}};
        UniformTrianglesCommand& command = commands.emplace_back();
        command.init(0.0f, _white, label, BlendFunc(), {_vertexData.back().data(), _indexData.back().data(), 4, 6}, mv,
                     0, uniforms, 2);
        _renderer->addCommand(&command);
        return &command;
    };
    const Color4F red(1.0f, 0.0f, 0.0f, 1.0f);
    const Color4F green(0.0f, 1.0f, 0.0f, 1.0f);
    const UniformTrianglesCommand* first = add(0.0f, 0.0f, red, textColor);
    const UniformTrianglesCommand* second = add(1.0f, 0.0f, red, textColor);
    const UniformTrianglesCommand* third = add(0.0f, 1.0f, green, textColor);
    EXPECT_EQ(first->getUniformCount(), 1);
    // The first two set the same colour at the same location and share a material id; the green
    // one gets another.
    EXPECT_NE(first->getMaterialID(), 0u);
    EXPECT_EQ(first->getMaterialID(), second->getMaterialID());
    EXPECT_NE(first->getMaterialID(), third->getMaterialID());

    // Red at bottom left and bottom right share one draw, green at top left needs a second, and
    // top right has no quad.
    EXPECT_EQ(renderCountingDraws(), 2u);
    // Placed once, on the CPU: the program's model-view is the identity.
    EXPECT_EQ(pixel(16, 16), rgba(255, 0, 0));
    EXPECT_EQ(pixel(48, 16), rgba(255, 0, 0));
    EXPECT_EQ(pixel(16, 48), rgba(0, 255, 0));
    EXPECT_EQ(pixel(48, 48), rgba(0, 0, 0));

    // A new value renews the material; the same value again keeps it.
    commands.front().init(0.0f, _white, label, BlendFunc(), first->getTriangles(), Mat4::IDENTITY, 0,
                          std::vector<UniformTrianglesCommand::Uniform>{{textColor, green}}.data(), 1);
    // Re-initialised with green, the first command now matches the third's material id, so ids
    // follow uniform values, not commands.
    EXPECT_EQ(first->getMaterialID(), third->getMaterialID());
    // The commands live in a local deque, so the queue is cleaned before they go out of scope.
    _renderer->clean();
}

TEST_F(RendererGL, TrianglesLargerThanTheBatchAreLoggedAndSkipped)
{
    _renderer->addCommand(quad(0.0f, kRed));
    // 16385 vertices or 24579 indices cannot fit in a batch even alone. Both commands are dropped
    // with a log line, leaving only the red quad's draw.
    _renderer->addCommand(triangles(16385, 3, kGreen));
    _renderer->addCommand(triangles(3, 24579, kGreen));
    EXPECT_EQ(renderCountingDraws(), 1u);
    EXPECT_EQ(pixel(32, 32), rgba(255, 0, 0));

    int skipped = 0;
    // Counts the log lines with the message; each oversized command is expected to log once.
    for (const std::string& line : logLines())
        skipped += line.find("exceeds the batch") != std::string::npos;
    EXPECT_EQ(skipped, 2);
}

TEST_F(RendererGL, VerticesAreMovedByTheirModelViewOnTheCpu)
{
    Mat4 right;
    right.translate(1.0f, 0.0f, 0.0f);
    // The blue left half is translated right by 1, half the screen, so it covers the right half.
    // The transform is applied to the vertices, so differing model-views still share one draw.
    _renderer->addCommand(quads(0.0f, {clipQuad(-1.0f, -1.0f, 0.0f, 1.0f, kBlue)}, nullptr, right));
    _renderer->addCommand(quads(0.0f, {clipQuad(-1.0f, -1.0f, 0.0f, 0.0f, kGreen)}));
    // Different transforms, one material: still one draw.
    EXPECT_EQ(renderCountingDraws(), 1u);
    EXPECT_EQ(pixel(48, 32), rgba(0, 0, 255));
    EXPECT_EQ(pixel(16, 16), rgba(0, 255, 0));
    // Top left: the blue quad has moved away, and the green one covers only the bottom-left
    // quarter.
    EXPECT_EQ(pixel(16, 48), rgba(0, 0, 0));
}

// Order, read back from pixels.

TEST_F(RendererGL, GlobalOrderDecidesWhatEndsOnTop)
{
    // Blue at order 1 draws after zero and the negatives, so it ends on top whatever the order of
    // adding.
    _renderer->addCommand(quad(1.0f, kBlue));
    _renderer->addCommand(quad(0.0f, kGreen));
    _renderer->addCommand(quad(-0.5f, kRed));
    _renderer->render();
    EXPECT_EQ(pixel(32, 32), rgba(0, 0, 255));

    // With no positive command, -0.25 draws after -0.5, so green covers red.
    _renderer->addCommand(quad(-0.25f, kGreen));
    _renderer->addCommand(quad(-0.5f, kRed));
    _renderer->render();
    EXPECT_EQ(pixel(32, 32), rgba(0, 255, 0));
}

TEST_F(RendererGL, AGroupInsideAGroupDrawsAtItsPlace)
{
    GroupCommand outer;
    GroupCommand inner;

    // The group command sits in the current queue, and pushGroup sends the commands that follow
    // into the group's own queue until popGroup.
    _renderer->addCommand(&outer);
    _renderer->pushGroup(outer.getRenderQueueID());
    _renderer->addCommand(quad(0.0f, kBlue));
    _renderer->addCommand(&inner);
    _renderer->pushGroup(inner.getRenderQueueID());
    _renderer->addCommand(quad(0.0f, kRed));
    _renderer->popGroup();
    // Added after the inner pop but before the outer one, so green lands in the outer queue after
    // the inner group.
    _renderer->addCommand(quads(0.0f, {clipQuad(-1.0f, -1.0f, 0.0f, 1.0f, kGreen)}));
    _renderer->popGroup();

    _renderer->render();
    // Blue, then the inner group's red over it, then green on the left half.
    EXPECT_EQ(pixel(16, 32), rgba(0, 255, 0));
    EXPECT_EQ(pixel(48, 32), rgba(255, 0, 0));
}

TEST_F(RendererGL, AnUnmatchedPushIsUndoneAtTheEndOfTheRender)
{
    GroupCommand group;
    // The group command is never added, so the red quad goes into a queue that is not drawn and
    // the pixel stays black.
    _renderer->pushGroup(group.getRenderQueueID());
    _renderer->addCommand(quad(0.0f, kRed));
    _renderer->render();
    EXPECT_EQ(pixel(32, 32), rgba(0, 0, 0));

    _renderer->addCommand(quad(0.0f, kGreen));
    // The leftover push was undone at the end of the first render, so green reaches the drawn
    // queue; a log line records the push.
    _renderer->render();
    EXPECT_EQ(pixel(32, 32), rgba(0, 255, 0));
    bool logged = false;
    for (const std::string& line : logLines())
        logged = logged || line.find("still pushed") != std::string::npos;
    EXPECT_TRUE(logged);

    // Ids that name no queue are refused; the base entry is never popped.
    _renderer->pushGroup(1000);
    _renderer->popGroup();
    // The second pop would remove the base entry and must be ignored, so blue still reaches the
    // drawn queue.
    _renderer->popGroup();
    _renderer->addCommand(quad(0.0f, kBlue));
    _renderer->render();
    EXPECT_EQ(pixel(32, 32), rgba(0, 0, 255));
}

TEST_F(RendererGL, RenderCalledFromACommandIsIgnoredAndTheFrameCompletes)
{
    CustomCommand custom;
    custom.init(0.0f);
    // The nested render is refused with a log line. The outer render goes on and draws green after
    // it, two draws since the custom command splits the quads.
    custom.func = [this] { _renderer->render(); };

    _renderer->addCommand(quad(0.0f, kRed));
    _renderer->addCommand(&custom);
    _renderer->addCommand(quad(0.0f, kGreen));
    EXPECT_EQ(renderCountingDraws(), 2u);
    EXPECT_EQ(pixel(32, 32), rgba(0, 255, 0));

    bool logged = false;
    for (const std::string& line : logLines())
        logged = logged || line.find("called while rendering") != std::string::npos;
    EXPECT_TRUE(logged);
}

TEST_F(RendererGL, AnEmptyQueueOnlySavesAndRestoresDepthAndCulling)
{
    // Culling is turned on to see it saved and put back. The six calls expected are two IsEnabled
    // queries, one depth-mask read, one enable, one disable and one DepthMask.
    glEnable(GL_CULL_FACE);
    glcall::resetCallCounts();
    _renderer->render();
    uint64_t total = 0;
    for (size_t i = 0; i < static_cast<size_t>(glcall::Fn::Count_); ++i)
        total += glcall::callCount(static_cast<glcall::Fn>(i));
    EXPECT_EQ(glcall::callCount(glcall::Fn::IsEnabled), 2u);
    EXPECT_EQ(glcall::callCount(glcall::Fn::GetBooleanv), 1u);
    EXPECT_EQ(glcall::callCount(glcall::Fn::Enable) + glcall::callCount(glcall::Fn::Disable), 2u);
    EXPECT_EQ(glcall::callCount(glcall::Fn::DepthMask), 1u);
    EXPECT_EQ(total, 6u);
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_TRUE(RenderState::StateBlock::defaultState->isCullFace());
    // Turned off by hand because the render left culling on in GL and in the default block.
    glDisable(GL_CULL_FACE);
}

TEST_F(RendererGL, BothUploadPathsDrawTheSamePicture)
{
    // The uniform-coloured program ignores vertex colours.
    _uColorState->setUniformVec4("u_color", Vec4(0.0f, 0.0f, 1.0f, 1.0f));

    // Each pass uses a fresh renderer. With the debugger flag on, every upload is expected through
    // BufferSubData; with it off, through BufferData.
    auto draw = [this](bool debugger) {
        setDebuggerPresent(debugger);
        auto renderer = std::make_unique<Renderer>();
        renderer->initGLView();
        clearScreen();
        // Orders -2, -1 and 1 draw the full-screen blue triangle first, then the red quad over the
        // bottom left, then the green and white quads of one command.
        renderer->addCommand(triangles(3, 3, kWhite, _uColorState, -2.0f));
        renderer->addCommand(quads(-1.0f, {clipQuad(-1.0f, -1.0f, 0.5f, 0.5f, kRed)}));
        renderer->addCommand(quads(1.0f, {clipQuad(-0.5f, -0.5f, 0.25f, 0.25f, kGreen),
                                          clipQuad(0.5f, -1.0f, 1.0f, 0.0f, kWhite)}));
        glcall::resetCallCounts();
        renderer->render();
        EXPECT_EQ(glcall::drawCallCount(), 3u);
        // Triangle vertices and indices, then the two quad batches.
        EXPECT_EQ(glcall::callCount(debugger ? glcall::Fn::BufferSubData : glcall::Fn::BufferData), 4u)
            << debugger;
        EXPECT_EQ(glcall::callCount(debugger ? glcall::Fn::BufferData : glcall::Fn::BufferSubData), 0u)
            << debugger;
        return screen();
    };

    const std::vector<uint8_t> plain = draw(false);
    // Top right shows only the blue triangle. The other pixels fall inside the red, green and
    // white quads.
    EXPECT_EQ(pixel(60, 60), rgba(0, 0, 255));
    EXPECT_EQ(pixel(10, 10), rgba(255, 0, 0));
    EXPECT_EQ(pixel(30, 30), rgba(0, 255, 0));
    EXPECT_EQ(pixel(60, 10), rgba(255, 255, 255));
    const std::vector<uint8_t> subData = draw(true);
    // The two passes must match byte for byte over the whole back buffer, not just at the sampled
    // pixels.
    EXPECT_EQ(plain, subData);
}

// Wiring into the director's frame.

TEST_F(RendererGL, TheDirectorsFrameClearsWithTheClearColourAndDrawsTheQueue)
{
    _renderer->setClearColor(Color4F(0.0f, 0.0f, 1.0f, 1.0f));
    // Clearing paints the clear colour, and depth write is expected off in the default block
    // afterwards.
    _renderer->clear();
    EXPECT_EQ(pixel(32, 32), rgba(0, 0, 255));
    EXPECT_FALSE(RenderState::StateBlock::defaultState->isDepthWrite());

    // In the director's frame the default frame buffer clears after the
    // renderer, with its own colour.
    _renderer->addCommand(quads(0.0f, {clipQuad(-1.0f, -1.0f, 0.0f, 1.0f, kRed)}));
    _director->drawScene();
    EXPECT_EQ(pixel(16, 32), rgba(255, 0, 0));
    // The right half is black, not the blue cleared above, because the director's own clear
    // replaced it.
    EXPECT_EQ(pixel(48, 32), rgba(0, 0, 0));
    EXPECT_FALSE(RenderState::StateBlock::defaultState->isDepthWrite());
}
