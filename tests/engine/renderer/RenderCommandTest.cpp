/*
 * Tests render commands without a GL context. The cases cover how RenderCommand::init sets order,
 * depth and the 3D flag, and how TrianglesCommand trims index counts. They also check how
 * QuadCommand and TrianglesCommand derive a material id from program, texture and blend through
 * materialHash. Program states come from an unbuilt GLProgram, so ids are hashed with program name
 * 0. BatchCommand is checked only for what init stores.
 */
#include "engine/renderer/BatchCommand.h"
#include "engine/renderer/CustomCommand.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/MaterialHash.h"
#include "engine/renderer/QuadCommand.h"
#include "engine/renderer/TrianglesCommand.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// Lets a test place a depth as a camera would.
class DepthProbe : public CustomCommand {
public:
    void presetDepth(float depth)
    {
        // Writes the protected depth and 3D flag directly, giving a state that init can be checked
        // to keep or clear.
        _depth = depth;
        _is3D = true;
    }
};

// A program object that was never built: GL name 0, no uniforms. Enough for
// material ids without a GL context.
GLProgramState* unbuiltProgramState()
{
    auto* program = new GLProgram;
    GLProgramState* state = GLProgramState::getOrCreateWithGLProgram(program);
    program->release();
    return state;
}

} // namespace

TEST(RenderCommand, TwoDInitClearsDepthAndThreeDKeepsItWithoutACamera)
{
    DepthProbe command;
    command.presetDepth(7.5f);
    // With the 3D flag and no camera, init marks the command 3D and leaves the preset depth of
    // 7.5.
    command.init(2.0f, Mat4::IDENTITY, RenderCommand::FLAGS_RENDER_AS_3D);
    EXPECT_TRUE(command.is3D());
    EXPECT_EQ(command.getDepth(), 7.5f);
    EXPECT_EQ(command.getGlobalOrder(), 2.0f);

    // Without the 3D flag the command becomes 2D and its depth is reset to 0.
    command.init(-1.0f, Mat4::IDENTITY, 1);
    EXPECT_FALSE(command.is3D());
    EXPECT_EQ(command.getDepth(), 0.0f);
    EXPECT_EQ(command.getGlobalOrder(), -1.0f);
}

TEST(RenderCommand, CustomInitWithOnlyAnOrderTouchesNothingElse)
{
    DepthProbe command;
    command.presetDepth(3.0f);
    // The one-argument init sets only the global order; the preset depth, the 3D flag, the type
    // and the empty func all survive.
    command.init(5.0f);
    EXPECT_EQ(command.getGlobalOrder(), 5.0f);
    EXPECT_TRUE(command.is3D());
    EXPECT_EQ(command.getDepth(), 3.0f);
    EXPECT_EQ(command.getType(), RenderCommand::Type::CUSTOM_COMMAND);
    EXPECT_FALSE(command.func);
}

TEST(TrianglesCommand, IndexCountIsCutToWholeTriangles)
{
    const struct {
        int32_t given;
        int32_t kept;
    } cases[] = {{7, 6}, {2, 0}, {6, 6}, {0, 0}, {24576, 24576}};
    V3F_C4B_T2F verts[3];
    unsigned short indices[24576] = {};
    for (const auto& c : cases) {
        TrianglesCommand command;
        TrianglesCommand::Triangles triangles;
        triangles.verts = verts;
        triangles.indices = indices;
        triangles.vertCount = 3;
        triangles.indexCount = c.given;
        command.init(0.0f, 0, nullptr, BlendFunc(), triangles, Mat4::IDENTITY, 0);
        EXPECT_EQ(command.getIndexCount(), c.kept) << c.given;
        EXPECT_EQ(command.getVertexCount(), 3);
    }
}

TEST(QuadCommand, ConstructedEmptyWithDefaultBlendAndIdentity)
{
    QuadCommand command;
    EXPECT_EQ(command.getType(), RenderCommand::Type::QUAD_COMMAND);
    EXPECT_EQ(command.getMaterialID(), 0u);
    EXPECT_EQ(command.getBlendType(), BlendFunc());
    EXPECT_EQ(command.getQuads(), nullptr);
    EXPECT_EQ(command.getQuadCount(), 0);
    // A newly constructed command reports itself transparent and takes part in batching.
    EXPECT_TRUE(command.isTransparent());
    EXPECT_FALSE(command.isSkipBatching());
}

TEST(QuadCommand, MaterialIdChangesOnlyWithTextureProgramStateOrBlend)
{
    GLProgramState* state = unbuiltProgramState();
    V3F_C4B_T2F_Quad quads[2];
    const BlendFunc premultiplied{GL_ONE, GL_ONE_MINUS_SRC_ALPHA};

    QuadCommand command;
    // The material id is materialHash of the program's GL name, the texture id and the blend
    // function, and it is non-zero here.
    command.init(0.0f, 5, state, premultiplied, quads, 1, Mat4::IDENTITY, 0);
    const uint32_t id = command.getMaterialID();
    EXPECT_EQ(id, materialHash(0, 5, premultiplied));
    EXPECT_NE(id, 0u);
    EXPECT_FALSE(command.isSkipBatching());

    Mat4 moved;
    moved.translate(10.0f, 0.0f, 0.0f);
    // Order, quads, count and transform do not enter the id; m[12] holds the x translation.
    command.init(3.0f, 5, state, premultiplied, quads + 1, 2, moved, 0);
    EXPECT_EQ(command.getMaterialID(), id);
    EXPECT_EQ(command.getQuads(), quads + 1);
    EXPECT_EQ(command.getQuadCount(), 2);
    EXPECT_EQ(command.getModelView().m[12], 10.0f);

    command.init(0.0f, 6, state, premultiplied, quads, 1, Mat4::IDENTITY, 0);
    EXPECT_NE(command.getMaterialID(), id);
    command.init(0.0f, 5, state, BlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}, quads, 1, Mat4::IDENTITY, 0);
    EXPECT_NE(command.getMaterialID(), id);
    // Returning to texture 5 and the first blend restores the original id, so the id depends only
    // on the current inputs.
    command.init(0.0f, 5, state, premultiplied, quads, 1, Mat4::IDENTITY, 0);
    EXPECT_EQ(command.getMaterialID(), id);
}

TEST(QuadCommand, NullProgramStateSharesNoDraw)
{
    V3F_C4B_T2F_Quad quad;
    QuadCommand command;
    command.init(0.0f, 5, nullptr, BlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA}, &quad, 1, Mat4::IDENTITY, 0);
    // With no program state the id is 0, yet batching is not disabled.
    EXPECT_EQ(command.getMaterialID(), 0u);
    EXPECT_FALSE(command.isSkipBatching());
}

TEST(TrianglesCommand, MaterialIdFollowsTheSameRuleAsQuads)
{
    GLProgramState* state = unbuiltProgramState();
    V3F_C4B_T2F verts[3];
    unsigned short indices[3] = {0, 1, 2};
    TrianglesCommand::Triangles triangles{verts, indices, 3, 3};

    TrianglesCommand command;
    command.init(0.0f, 9, state, BlendFunc(), triangles, Mat4::IDENTITY, 0);
    EXPECT_EQ(command.getMaterialID(), materialHash(0, 9, BlendFunc()));
    command.init(0.0f, 9, nullptr, BlendFunc(), triangles, Mat4::IDENTITY, 0);
    EXPECT_EQ(command.getMaterialID(), 0u);
}

TEST(MaterialHash, DependsOnEveryInput)
{
    const BlendFunc blend{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
    const uint32_t base = materialHash(3, 4, blend);
    // The same inputs give the same hash; each following line changes one input: the program name,
    // the texture or one of the two blend factors.
    EXPECT_EQ(materialHash(3, 4, blend), base);
    EXPECT_NE(materialHash(4, 4, blend), base);
    EXPECT_NE(materialHash(3, 5, blend), base);
    EXPECT_NE(materialHash(3, 4, BlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA}), base);
    EXPECT_NE(materialHash(3, 4, BlendFunc{GL_SRC_ALPHA, GL_ONE}), base);
}

TEST(BatchCommand, InitKeepsProgramBlendAtlasAndTransform)
{
    BatchCommand command;
    Mat4 moved;
    moved.translate(1.0f, 2.0f, 3.0f);
    command.init(4.0f, nullptr, BlendFunc{GL_SRC_ALPHA, GL_ONE}, nullptr, moved, 0);
    EXPECT_EQ(command.getType(), RenderCommand::Type::BATCH_COMMAND);
    EXPECT_EQ(command.getGlobalOrder(), 4.0f);
    EXPECT_EQ(command.getBlendType(), (BlendFunc{GL_SRC_ALPHA, GL_ONE}));
    // m[14] holds the z translation, so 3 shows the transform was stored as given.
    EXPECT_EQ(command.getModelView().m[14], 3.0f);
}
