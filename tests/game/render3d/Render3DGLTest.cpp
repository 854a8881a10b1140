/*
 * GL tests of the 3D pass as drawn through the engine's renderer: the clear colour and projection
 * of Render3DBegin and Render3DEnd, queued items in sort-key order and once per transform,
 * per-vertex fog, the render state restored at the end, the client's timing and antialiasing
 * hooks, the registered shader programs, the grass alpha cut, sky transition blending, nested
 * scissor clips and the world render layers. A helper binds a cached program by hand, sets its
 * texture units and uniforms, and pushes a screen-filling quad through ApplyItemProgram,
 * IssueItemDrawCalls and FinishItemDraw in that order.
 */
#include "tests/game/render3d/ToolkitGLFixture.h"

#include "game/render3d/ItemDrawing.h"
#include "game/render3d/TextureHandles.h"
#include "game/render3d/ToolkitState.h"

#include "engine/2d/Sprite.h"
#include "engine/math/Mat4.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/GroupCommand.h"
#include "engine/renderer/Renderer.h"

#include <array>
#include <cstring>
#include <string>
#include <vector>

using namespace toolkit_testing;
using engine::Texture2D;

namespace {

class Render3DGL : public ToolkitPassGLTest {
protected:
    // Draws a quad filling the view with a program of the cache, as a
    // material with a program of its own does.
    void drawWithProgram(const char* key, Texture2D* unit0, Texture2D* unit1,
                         const std::function<void(engine::GLProgram*)>& uniforms)
    {
        ToolkitState& s = Toolkit();
        // A side of 20 at depth 10 exactly spans a 90 degree view, whose half width at that depth
        // is 10.
        const Quad quad(0.0f, 0.0f, -10.0f, 20.0f);
        s.drawGeometry = quad.geometry();
        s.transforms = nullptr;
        engine::GLProgram* program = engine::GLProgramCache::getInstance()->getGLProgram(key);
        ASSERT_NE(program, nullptr) << key;
        engine::GL::useProgram(program->getProgram());
        engine::GL::enableVertexAttribs(engine::GL::VERTEX_ATTRIB_FLAG_POSITION
                                        | engine::GL::VERTEX_ATTRIB_FLAG_TEX_COORD);
        PointPositionAttribute();
        PointTexCoordAttribute();
        BindTextureUnit(0, unit0);
        BindTextureUnit(1, unit1);
        s.program = program;
        uniforms(program);
        DrawItem item;
        // With no program of its own, the item must get back the program set on the toolkit state
        // just above.
        ASSERT_EQ(ApplyItemProgram(item), program);
        RenderStatePlain()->bind();
        IssueItemDrawCalls(program);
        s.textureUnit = 1;
        FinishItemDraw();
        s.program = nullptr;
    }
};

TEST_F(Render3DGL, BeginClearsToTheFogColourAndEndGivesTheProjectionBack)
{
    const engine::Mat4 before = director->getMatrix(engine::Director::MatrixStackType::PROJECTION);
    Render3DBegin(params, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    EXPECT_TRUE(near(fixture.readPixel(5, 5), kGrey, 1));
    EXPECT_NEAR(director->getRenderer()->getClearColor().r, 0.37999f, 1e-6f);
    // The perspective of a 90 degree view on a square window, near 1, far 100.
    const engine::Mat4& projection = director->getMatrix(engine::Director::MatrixStackType::PROJECTION);
    // For a square window, m[0] and m[5] are 1 / tan(45°) = 1, and m[11] = -1 marks a perspective
    // matrix.
    EXPECT_NEAR(projection.m[0], 1.0f, 1e-5f);
    EXPECT_NEAR(projection.m[5], 1.0f, 1e-5f);
    EXPECT_EQ(projection.m[11], -1.0f);
    // End pops the projection that Begin pushed, giving back the matrix saved before.
    Render3DEnd();
    EXPECT_EQ(std::memcmp(director->getMatrix(engine::Director::MatrixStackType::PROJECTION).m, before.m,
                          sizeof(before.m)),
              0);
    // A second end has nothing to pop.
    Render3DEnd();
    EXPECT_EQ(std::memcmp(director->getMatrix(engine::Director::MatrixStackType::PROJECTION).m, before.m,
                          sizeof(before.m)),
              0);

    // The clear colour of a pass follows the toolkit's fog colour, so an empty pass now reads red.
    Toolkit().fogColor[0] = 1.0f;
    Toolkit().fogColor[1] = 0.0f;
    Toolkit().fogColor[2] = 0.0f;
    EXPECT_EQ(pass([] {}), kRed);
}

TEST_F(Render3DGL, APlainTextureDrawsThroughTheCommonProgram)
{
    const Quad quad(0.0f, 0.0f, -10.0f, 20.0f);
    // The queue takes an integer handle for the texture; the assert rules out 0.
    const int32_t white = TextureHandleOf(TextureGet("white", 0));
    ASSERT_NE(white, 0);
    director->getRenderer()->clearDrawStats();
    EXPECT_EQ(pass([&] { DrawQueueAddItem(quad.geometry(), white, nullptr); }), kWhite);
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    // Drawing the plain texture leaves the common program bound.
    EXPECT_EQ(static_cast<GLuint>(current),
              engine::GLProgramCache::getInstance()->getGLProgram(kShaderCommon)->getProgram());
    EXPECT_EQ(director->getRenderer()->getDrawnBatches(), 1);
    // One batch of 6 vertices: the quad drawn as two triangles.
    EXPECT_EQ(director->getRenderer()->getDrawnVertices(), 6);
    // The pass empties the queue.
    EXPECT_EQ(DrawQueueItemCount(), 0);

    // Released: its items are skipped.
    TextureRelease(TextureFromHandle(white));
    // With its texture released, the item draws nothing and the frame stays at the clear colour.
    EXPECT_TRUE(near(pass([&] { DrawQueueAddItem(quad.geometry(), white, nullptr); }), kGrey, 1));
}

TEST_F(Render3DGL, FogTurnsFarSurfacesIntoTheFogColour)
{
    const Quad quad(0.0f, 0.0f, -10.0f, 20.0f);
    const int32_t white = TextureHandleOf(TextureGet("white", 0));
    ModelInstance fogged;
    fogged.enabled = 1;
    fogged.fog = 1;
    fogged.transforms.push_back(kIdentityMatrix);
    ModelInstance clear = fogged;
    clear.fog = 0;
    // Every vertex lies beyond the fog end of 5, so a fogged surface takes the fog colour
    // entirely.
    params.fogStart = 2.0f;
    params.fogEnd = 5.0f;
    params.fogColor[2] = 1.0f;

    params.SetFogOn(true);
    EXPECT_EQ(pass([&] { DrawQueueAddItem(quad.geometry(), white, &fogged); }), kBlue);
    // An item that does not ask for fog, and fog switched off: (-1, -1).
    EXPECT_EQ(pass([&] { DrawQueueAddItem(quad.geometry(), white, &clear); }), kWhite);
    params.SetFogOn(false);
    EXPECT_EQ(pass([&] { DrawQueueAddItem(quad.geometry(), white, &fogged); }), kWhite);

    // Fog is worked out per vertex: the corners lie 30 from the eye, inside
    // this fog start, so the surface keeps its colour.
    params.SetFogOn(true);
    params.fogStart = 40.0f;
    params.fogEnd = 60.0f;
    EXPECT_EQ(pass([&] { DrawQueueAddItem(quad.geometry(), white, &fogged); }), kWhite);
}

TEST_F(Render3DGL, ItemsAreDrawnInSortKeyOrderAndOncePerTransform)
{
    const Quad quad(0.0f, 0.0f, -10.0f, 20.0f);
    // The red texture gets the smaller handle, so its items sort first and
    // win the depth test against green at the same depth.
    const int32_t red = TextureHandleOf(solid("red", kRed));
    const int32_t green = TextureHandleOf(solid("green", kGreen));
    ASSERT_LT(red, green);
    EXPECT_EQ(pass([&] {
        DrawQueueAddItem(quad.geometry(), green, nullptr);
        // Green is queued before red, yet red shows, so the queue draws in handle order rather
        // than in the order items were added.
        DrawQueueAddItem(quad.geometry(), red, nullptr);
    }),
              kRed);

    // A small quad drawn at two places through the instance's transforms.
    const Quad small(0.0f, 0.0f, -10.0f, 2.0f);
    ModelInstance twice;
    twice.enabled = 1;
    for (float x : {-6.0f, 6.0f}) {
        Matrix4x4 transform = kIdentityMatrix;
        // Element 12 is the x translation of the column-major matrix, shifting the copy to x = -6
        // or 6.
        transform[12] = x;
        twice.transforms.push_back(transform);
    }
    director->getRenderer()->clearDrawStats();
    // The centre, between the two small copies, keeps the clear colour.
    EXPECT_TRUE(near(pass([&] { DrawQueueAddItem(small.geometry(), green, &twice); }), kGrey, 1));
    // One batch is drawn for each transform.
    EXPECT_EQ(director->getRenderer()->getDrawnBatches(), 2);
    // x = +-6 at depth 10 with a 90 degree view: a fifth of the half width off centre.
    const int offset = static_cast<int>(kSize / 2 * 6.0f / 10.0f);
    const std::vector<uint8_t> frame = fixture.readBackBuffer();
    EXPECT_EQ(fixture.pixelAt(frame, kSize / 2 - offset, kSize / 2), kGreen);
    EXPECT_EQ(fixture.pixelAt(frame, kSize / 2 + offset, kSize / 2), kGreen);
}

TEST_F(Render3DGL, EndPutsTheEnginesDefaultRenderStateBack)
{
    const Quad quad(0.0f, 0.0f, -10.0f, 20.0f);
    const int32_t white = TextureHandleOf(TextureGet("white", 0));
    Render3DBegin(params, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    DrawQueueAddItem(quad.geometry(), white, nullptr);
    Render3DFrame(params);
    // The plain state of the draw: culling and depth writes on, blending off.
    EXPECT_EQ(glIsEnabled(GL_CULL_FACE), GL_TRUE);
    EXPECT_EQ(glIsEnabled(GL_BLEND), GL_FALSE);
    Render3DEnd();

    // After End, the engine's default state block has no bits set, and GL is back to culling off,
    // blending on, depth test on and depth writes off.
    EXPECT_EQ(engine::RenderState::StateBlock::defaultState->getBits(), 0u);
    EXPECT_EQ(glIsEnabled(GL_CULL_FACE), GL_FALSE);
    EXPECT_EQ(glIsEnabled(GL_BLEND), GL_TRUE);
    EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST), GL_TRUE);
    GLboolean depthWrite = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrite);
    EXPECT_EQ(depthWrite, GL_FALSE);
}

TEST_F(Render3DGL, TheClientTimesTheFrameAndItsAntialiasingSwitchesMultisampling)
{
    std::vector<std::string> calls;
    ToolkitClientHooks hooks;
    hooks.beginTiming = [&calls](int slot) { calls.push_back("begin " + std::to_string(slot)); };
    hooks.endTiming = [&calls](int slot) { calls.push_back("end " + std::to_string(slot)); };
    // Only AntialiasingLevel answers non-zero; a level of 4 turns multisampling on for the frame.
    hooks.integerSetting = [](const std::string& key) { return key == "AntialiasingLevel" ? 4 : 0; };
    SetToolkitClientHooks(hooks);

    // Multisampling is switched off first, so the enabling by Begin can be seen.
    glDisable(GL_MULTISAMPLE);
    Render3DBegin(params, GL_COLOR_BUFFER_BIT);
    EXPECT_EQ(glIsEnabled(GL_MULTISAMPLE), GL_TRUE);
    Render3DFrame(params);
    Render3DEnd();
    EXPECT_EQ(glIsEnabled(GL_MULTISAMPLE), GL_FALSE);
    // The frame is timed once, with a single begin and end in slot 12.
    EXPECT_EQ(calls, (std::vector<std::string>{"begin 12", "end 12"}));
    // Turned back on so that later tests find multisampling as before.
    glEnable(GL_MULTISAMPLE);
}

TEST_F(Render3DGL, TheEightProgramsAreRegisteredAndReplaced)
{
    const char* const keys[] = {kShaderCommon,      kShaderCommonBlend, kShaderCommonDetail,
                                kShaderCommonBlendDetail, kShaderTerrain, kShaderSkyBox,
                                kShaderSkyBoxFog,   kShaderGrass};
    engine::GLProgramCache* cache = engine::GLProgramCache::getInstance();
    std::vector<engine::GLProgram*> first;
    for (const char* key : keys) {
        engine::GLProgram* program = cache->getGLProgram(key);
        ASSERT_NE(program, nullptr) << key;
        GLint linked = GL_FALSE;
        glGetProgramiv(program->getProgram(), GL_LINK_STATUS, &linked);
        EXPECT_EQ(linked, GL_TRUE) << key;
        first.push_back(program);
        // Kept alive past the replacement for the comparison below.
        program->retain();
    }
    engine::GLProgram* terrain = cache->getGLProgram(kShaderTerrain);
    // Each uniform and the a_light attribute must be active in the linked terrain program, since
    // GL reports -1 for a name it does not have.
    for (const char* uniform : {"u_texture", "u_detail", "u_snow", "u_is_snow", "u_uv_scale", "u_eye", "u_camera",
                                "u_weapon_range", "u_weapon_max", "u_weapon_min", "u_fog_color",
                                "u_fog_distance_squared"})
        EXPECT_GE(terrain->getUniformLocation(uniform), 0) << uniform;
    EXPECT_GE(terrain->getAttribLocation("a_light"), 0);

    // Registering again puts a new program object under every key. The old ones were retained, so
    // their addresses cannot be reused and the comparison holds; they are released here.
    RegisterFogShaders();
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_NE(cache->getGLProgram(keys[i]), first[i]) << keys[i];
        first[i]->release();
    }
}

TEST_F(Render3DGL, GrassDropsTexelsOfAlphaOneTenthOrLess)
{
    // The cut is at alpha 0.1: 25 / 255 ≈ 0.098 is discarded, while 26 / 255 ≈ 0.102 is kept.
    Texture2D* thin = solid("grass-25", {255, 0, 0, 25});
    Texture2D* enough = solid("grass-26", {255, 0, 0, 26});
    for (const auto& [texture, expected] : {std::pair{thin, Rgba{97, 97, 97}}, std::pair{enough, Rgba{255, 0, 0}}}) {
        Render3DBegin(params, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        drawWithProgram(kShaderGrass, texture, nullptr, [](engine::GLProgram*) {});
        Render3DEnd();
        Rgba pixel = fixture.readPixel(kSize / 2, kSize / 2);
        // Only RGB is compared. Where the texel is dropped, the pixel keeps what Begin cleared to.
        pixel.resize(3);
        EXPECT_TRUE(near(pixel, expected, 1));
    }
}

TEST_F(Render3DGL, TheSkyShowsOnlyItsFirstTextureOnceTheTransitionIsOver)
{
    Texture2D* now = solid("sky-now", kRed);
    Texture2D* before = solid("sky-before", kBlue);
    struct Case {
        float transition;
        Rgba expected;
    };
    // A transition of 1 or more shows only the first texture, and 0 only the second. At 0.25 they
    // mix to about 0.25 x 255 = 64 red and 0.75 x 255 = 191 blue.
    const Case cases[] = {{1.0f, kRed}, {5.0f, kRed}, {0.0f, kBlue}, {0.25f, {64, 0, 191, 255}}};
    for (const Case& c : cases) {
        Render3DBegin(params, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        drawWithProgram(kShaderSkyBox, now, before, [&c](engine::GLProgram* program) {
            program->setUniformLocationWith1f(program->getUniformLocation("u_start_time_s"), c.transition);
        });
        Render3DEnd();
        EXPECT_TRUE(near(fixture.readPixel(kSize / 2, kSize / 2), c.expected, 2)) << c.transition;
    }
    // Unit 1 is unbound so the blue texture does not stay bound for later tests.
    BindTextureUnit(1, nullptr);
}

TEST_F(Render3DGL, ScissorClipsNestAndTheZeroRectangleChangesNothing)
{
    const auto box = [] {
        std::array<GLint, 4> b{};
        glGetIntegerv(GL_SCISSOR_BOX, b.data());
        return b;
    };
    glDisable(GL_SCISSOR_TEST);
    const std::array<GLint, 4> initial = box();

    ScissorState none;
    // The zero rectangle neither enables the test nor changes the box.
    ScissorPush(engine::Rect(0, 0, 0, 0), none);
    EXPECT_EQ(glIsEnabled(GL_SCISSOR_TEST), GL_FALSE);
    EXPECT_EQ(box(), initial);
    ScissorPop(none);
    EXPECT_EQ(glIsEnabled(GL_SCISSOR_TEST), GL_FALSE);
    EXPECT_EQ(box(), initial);

    // Rectangles are top-left based.
    ScissorState outer;
    ScissorPush(engine::Rect(8, 8, 32, 32), outer);
    EXPECT_EQ(glIsEnabled(GL_SCISSOR_TEST), GL_TRUE);
    // A top-left rect becomes GL's bottom-left one: y = kSize - 8 - 32 = 24, which puts kSize at
    // 64.
    EXPECT_EQ(box(), (std::array<GLint, 4>{8, 24, 32, 32}));
    ScissorState inner;
    ScissorPush(engine::Rect(16, 16, 8, 4), inner);
    // The inner box is the inner rect itself, flipped: 64 - 16 - 4 = 44.
    EXPECT_EQ(box(), (std::array<GLint, 4>{16, 44, 8, 4}));
    // Each pop restores the box and the enable state that its push saved in its ScissorState.
    ScissorPop(inner);
    EXPECT_EQ(glIsEnabled(GL_SCISSOR_TEST), GL_TRUE);
    EXPECT_EQ(box(), (std::array<GLint, 4>{8, 24, 32, 32}));
    ScissorPop(outer);
    EXPECT_EQ(glIsEnabled(GL_SCISSOR_TEST), GL_FALSE);
    EXPECT_EQ(box(), initial);

    // Inside a clip, the zero rectangle leaves it on.
    ScissorPush(engine::Rect(8, 8, 32, 32), outer);
    ScissorPush(engine::Rect(0, 0, 0, 0), none);
    ScissorPop(none);
    EXPECT_EQ(glIsEnabled(GL_SCISSOR_TEST), GL_TRUE);
    EXPECT_EQ(box(), (std::array<GLint, 4>{8, 24, 32, 32}));
    ScissorPop(outer);
    // FlipY turns a top-based y into GL's bottom-based one, so 10 becomes kSize - 10.
    EXPECT_EQ(FlipY(10.0f), static_cast<float>(kSize - 10));
}

TEST_F(Render3DGL, WorldRenderLayersDrawInIndexOrder)
{
    director->setProjection(engine::Director::Projection::_2D);
    engine::Renderer* renderer = GetRendererCached();
    ASSERT_EQ(renderer, director->getRenderer());
    const auto& layers = GetWorldRenderGroups();
    // Repeated calls return the same container.
    EXPECT_EQ(&GetWorldRenderGroups(), &layers);
    const auto sprite = [this](Texture2D* texture) {
        engine::Sprite* s = engine::Sprite::createWithTexture(texture);
        s->setPosition(kSize / 2.0f, kSize / 2.0f);
        // The scale takes the texture from kPixelTextureSide to kSize, so each sprite covers the
        // whole window.
        s->setScale(static_cast<float>(kSize) / kPixelTextureSide);
        return s;
    };
    engine::Sprite* top = sprite(solid("layer-top", kRed));
    engine::Sprite* bottom = sprite(solid("layer-bottom", kGreen));

    // The top sprite is queued first, into the last layer.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // Layer 5 is filled before layer 0, yet red shows: the groups are submitted in index order, so
    // layer 5 draws last over layer 0.
    renderer->pushGroup(layers[5]->getRenderQueueID());
    top->visit(renderer, engine::Mat4::IDENTITY, 0);
    renderer->popGroup();
    renderer->pushGroup(layers[0]->getRenderQueueID());
    bottom->visit(renderer, engine::Mat4::IDENTITY, 0);
    renderer->popGroup();
    SubmitWorldRenderGroups();
    EXPECT_EQ(fixture.readPixel(kSize / 2, kSize / 2), kRed);

    FreeWorldRenderGroups();
    // After freeing, the next call again gives a non-null first layer.
    EXPECT_NE(GetWorldRenderGroups()[0], nullptr);
}

} // namespace
