/*
 * Exercises the engine camera against a GL context with an 800 x 600 test view: default 2D and 3D
 * cameras, point projection and unprojection, view depth, viewport, screen hit tests, renderer
 * culling and the depth background brush. Most tests first set the director's projection, because
 * Camera::create and a scene's default camera take their setup from it. Tests that set
 * Camera::visitingCamera rely on TearDown to clear it before the autorelease pool is emptied. The
 * brush test runs under its own DirectorGLFixture and checks both the depth it writes and the GL
 * state it leaves behind.
 */
#include "engine/2d/Camera.h"
#include "engine/2d/CameraBackgroundDepthBrush.h"
#include "engine/2d/Node.h"
#include "engine/2d/Scene.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"
#include "engine/base/PoolManager.h"
#include "engine/platform/GLCall.h"
#include "engine/renderer/RenderCommand.h"
#include "engine/renderer/Renderer.h"
#include "tests/support/DirectorGLFixture.h"
#include "tests/support/GLTestContext.h"
#include "tests/support/TestGLView.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace engine;
using engine::testing::DirectorGLFixture;
using engine::testing::GLTestContext;
using engine::testing::TestGLView;

namespace {

// An 800 x 600 window (a test view on a GL context), purged at the end.
class CameraGL : public ::testing::Test {
protected:
    // The view must be in place before any camera is created, since the expected numbers in every
    // test come from its 800 x 600 size.
    void SetUp() override
    {
        KORVANT_REQUIRE_GL_CONTEXT(context);
        director = Director::getInstance();
        director->setOpenGLView(TestGLView::create(800.0f, 600.0f));
    }

    void TearDown() override
    {
        // A test may point visitingCamera at a camera that the pool clear below frees; resetting
        // it first keeps the next test from seeing that camera.
        Camera::visitingCamera = nullptr;
        // Only a director that already exists is ended, so teardown never creates one just to shut
        // it down.
        if (Director* d = Director::getInstanceIfExists()) {
            d->end();
            d->mainLoop();
        }
        // Clearing the current pool releases the cameras, nodes and scenes the tests made through
        // autorelease.
        PoolManager::getInstance()->getCurrentPool()->clear();
    }

    // The projection is set first because Camera::create reads the director's current one: _2D
    // gives the one-to-one mapping of the first test, _3D an eye above the window centre.
    Camera* cameraFor(Director::Projection projection)
    {
        director->setProjection(projection);
        return Camera::create();
    }

    GLTestContext context;
    Director* director = nullptr;
};

// A bare Node built with init and autorelease, so the fixture's pool clear frees it like any other
// engine node.
class PlainNode : public Node {
public:
    static PlainNode* create()
    {
        auto* node = new PlainNode;
        node->init();
        node->autorelease();
        return node;
    }
};

// A command to see the depth the visiting camera gives it.
class ProbeCommand : public RenderCommand {
};

// Compares each axis separately, so a failure names the component that is off.
void expectNear(const Vec2& actual, const Vec2& expected, float tolerance)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

void expectNear(const Vec3& actual, const Vec3& expected, float tolerance)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Euclidean length through the dot product, used to weigh a cross product against the lengths of
// its inputs.
float length(const Vec3& v)
{
    return std::sqrt(v.dot(v));
}

} // namespace

TEST_F(CameraGL, Default2DCameraProjectsWorldPointsToTheSameWindowPoints)
{
    Camera* camera = cameraFor(Director::Projection::_2D);
    expectNear(camera->project(Vec3(400.0f, 300.0f, 0.0f)), Vec2(400.0f, 300.0f), 1e-3f);
    expectNear(camera->project(Vec3(0.0f, 0.0f, 0.0f)), Vec2(0.0f, 0.0f), 1e-3f);
    // A z of 50 still lands on (800, 600): in 2D the depth does not move the window point.
    expectNear(camera->project(Vec3(800.0f, 600.0f, 50.0f)), Vec2(800.0f, 600.0f), 1e-3f);
    EXPECT_EQ(camera->getPosition3D().z, 0.0f);

    // The window depth runs along the view direction; x and y stay.
    const Vec3 nearPoint = camera->unproject(Vec3(200.0f, 150.0f, 0.0f));
    const Vec3 farPoint = camera->unproject(Vec3(200.0f, 150.0f, 1.0f));
    // Window depth 0 unprojects to z 1024 and depth 1 to z -1024, with x and y unchanged.
    expectNear(nearPoint, Vec3(200.0f, 150.0f, 1024.0f), 1e-2f);
    expectNear(farPoint, Vec3(200.0f, 150.0f, -1024.0f), 1e-2f);
}

TEST_F(CameraGL, Default3DCameraLooksAtTheWindowCentre)
{
    Camera* camera = cameraFor(Director::Projection::_3D);
    // 600 / 1.1566 is about 518.76, the expected eye height above the window centre (400, 300).
    const float zEye = 600.0f / 1.1566f;
    expectNear(camera->getPosition3D(), Vec3(400.0f, 300.0f, zEye), 1e-3f);
    expectNear(camera->project(Vec3(400.0f, 300.0f, 0.0f)), Vec2(400.0f, 300.0f), 1e-2f);
    // The eye distance is a rounded one: the corners land within a pixel.
    expectNear(camera->project(Vec3(0.0f, 0.0f, 0.0f)), Vec2(0.0f, 0.0f), 1.0f);

    // The window depths 0 and 1 are the near and far clip distances on the
    // ray from the eye through the window point.
    const Vec3 eye = camera->getPosition3D();
    const Vec3 nearPoint = camera->unproject(Vec3(200.0f, 150.0f, 0.0f));
    const Vec3 farPoint = camera->unproject(Vec3(200.0f, 150.0f, 1.0f));
    // The cross product of the two eye-relative vectors is near zero only when they are parallel,
    // which puts both points on one ray from the eye; the bound scales with their lengths.
    Vec3 across;
    Vec3::cross(nearPoint - eye, farPoint - eye, &across);
    EXPECT_LT(length(across), 1e-3f * length(nearPoint - eye) * length(farPoint - eye));
    // The near point lies 10 in front of the eye; the far point about 818.76 (zEye + 300) away,
    // with a looser tolerance.
    EXPECT_NEAR(eye.z - nearPoint.z, 10.0f, 1e-2f);
    EXPECT_NEAR(eye.z - farPoint.z, zEye + 300.0f, 0.5f);
    // Projecting the unprojected points returns the starting window point, closing the round trip.
    expectNear(camera->project(nearPoint), Vec2(200.0f, 150.0f), 1e-2f);
    expectNear(camera->project(farPoint), Vec2(200.0f, 150.0f), 1e-2f);

    // The depth of a transform's origin in front of the camera.
    Mat4 transform;
    // m[12] and m[13] are the translation column, putting the origin at the window centre straight
    // below the eye.
    transform.m[12] = 400.0f;
    transform.m[13] = 300.0f;
    EXPECT_NEAR(camera->getDepthInView(transform), zEye, 1e-2f);
    transform.m[14] = 100.0f;
    // Moving the origin 100 toward the eye cuts its depth by 100, to about 418.76.
    EXPECT_NEAR(camera->getDepthInView(transform), zEye - 100.0f, 1e-2f);
}

TEST_F(CameraGL, ProjectingAPointOnTheEyePlaneStaysFinite)
{
    Camera* camera = cameraFor(Director::Projection::_3D);
    const Vec3 eye = camera->getPosition3D();
    // The point is level with the eye, so perspective leaves no depth to divide by; the test asks
    // only that the result stays finite.
    const Vec2 window = camera->project(Vec3(eye.x + 100.0f, eye.y, eye.z));
    EXPECT_TRUE(std::isfinite(window.x));
    EXPECT_TRUE(std::isfinite(window.y));
}

TEST_F(CameraGL, ThreeDCommandsTakeTheirDepthFromTheVisitingCamera)
{
    Camera* camera = cameraFor(Director::Projection::_3D);
    Mat4 transform;
    transform.m[12] = 400.0f;
    transform.m[13] = 300.0f;
    ProbeCommand command;
    command.init(0.0f, transform, RenderCommand::FLAGS_RENDER_AS_3D);
    // With no visiting camera a 3D command gets depth 0.
    EXPECT_EQ(command.getDepth(), 0.0f);
    EXPECT_TRUE(command.is3D());

    Camera::visitingCamera = camera;
    command.init(0.0f, transform, RenderCommand::FLAGS_RENDER_AS_3D);
    // Once a camera is visiting, init takes the depth of the transform from it: the same 518.76
    // that getDepthInView gives.
    EXPECT_NEAR(command.getDepth(), 600.0f / 1.1566f, 1e-2f);
    command.init(0.0f, transform, 0);
    // Without FLAGS_RENDER_AS_3D the depth stays 0 even with a camera visiting.
    EXPECT_EQ(command.getDepth(), 0.0f);
    EXPECT_FALSE(command.is3D());
}

TEST_F(CameraGL, ProjectionChangeRefitsTheDefaultCamera)
{
    director->setProjection(Director::Projection::_3D);
    Scene* scene = Scene::create();
    Camera* camera = scene->getDefaultCamera();
    // The scene's default camera is created under _3D with its eye x at the centre, 400.
    EXPECT_EQ(camera->getPosition3D().x, 400.0f);

    // Switching to _2D refits that same camera in place: x becomes 0 and m[0] holds the
    // orthographic scale 2 / 800.
    director->setProjection(Director::Projection::_2D);
    EXPECT_EQ(camera->getPosition3D().x, 0.0f);
    EXPECT_FLOAT_EQ(camera->getProjectionMatrix().m[0], 2.0f / 800.0f);
    expectNear(camera->project(Vec3(100.0f, 50.0f, 0.0f)), Vec2(100.0f, 50.0f), 1e-3f);
}

TEST_F(CameraGL, TheViewportFollowsTheView)
{
    EXPECT_TRUE(Camera::getDefaultViewport().equals(Rect(0.0f, 0.0f, 800.0f, 600.0f)));
    // The default viewport is read from the view each time, so changing the view's viewport in
    // points moves it.
    director->getOpenGLView()->setViewPortInPoints(10.0f, 20.0f, 100.0f, 50.0f);
    EXPECT_TRUE(Camera::getDefaultViewport().equals(Rect(10.0f, 20.0f, 100.0f, 50.0f)));
    // applyViewport hands the rectangle to GL as whole numbers, read back through GL_VIEWPORT.
    Camera::create()->applyViewport();
    GLint viewport[4] = {};
    glcall::getIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 10);
    EXPECT_EQ(viewport[1], 20);
    EXPECT_EQ(viewport[2], 100);
    EXPECT_EQ(viewport[3], 50);
}

TEST_F(CameraGL, ScreenPointHitsARectangleEdgesIncluded)
{
    for (Director::Projection projection : {Director::Projection::_2D, Director::Projection::_3D}) {
        Camera* camera = cameraFor(projection);
        PlainNode* node = PlainNode::create();
        // At (100, 100) with size 50 x 40 the node covers window x 100 to 150 and y 100 to 140 in
        // both projections; rect is given in node space.
        node->setPosition(100.0f, 100.0f);
        node->setContentSize(Size(50.0f, 40.0f));
        const Mat4 worldToNode = node->getWorldToNodeTransform();
        const Rect rect(0.0f, 0.0f, 50.0f, 40.0f);
        // The unprojection rounds, and the 3D eye distance is a rounded one
        // (a window point lands up to half a point off): stay inside there.
        const bool is2D = projection == Director::Projection::_2D;
        const float inset = is2D ? 0.01f : 1.0f;

        EXPECT_TRUE(isScreenPointInRect(Vec2(120.0f, 120.0f), camera, worldToNode, rect));
        // In 2D the left edge maps exactly, and counts as inside.
        if (is2D) {
            EXPECT_TRUE(isScreenPointInRect(Vec2(100.0f, 120.0f), camera, worldToNode, rect));
        }
        EXPECT_TRUE(isScreenPointInRect(Vec2(100.0f + inset, 100.0f + inset), camera, worldToNode, rect));
        EXPECT_TRUE(isScreenPointInRect(Vec2(150.0f - inset, 140.0f - inset), camera, worldToNode, rect));
        // Two points past an edge fall outside: x 98 is left of 100, y 142 is above 140.
        EXPECT_FALSE(isScreenPointInRect(Vec2(98.0f, 120.0f), camera, worldToNode, rect));
        EXPECT_FALSE(isScreenPointInRect(Vec2(120.0f, 142.0f), camera, worldToNode, rect));
        // A zero-width rectangle contains no point, not even on its own edge.
        EXPECT_FALSE(isScreenPointInRect(Vec2(120.0f, 120.0f), camera, worldToNode, Rect(0.0f, 0.0f, 0.0f, 40.0f)));
        // With no camera there is nothing to unproject through, and the answer is false.
        EXPECT_FALSE(isScreenPointInRect(Vec2(120.0f, 120.0f), nullptr, worldToNode, rect));
    }
}

TEST_F(CameraGL, CullingTestsNodesOnlyForTheDefaultCamera)
{
    director->setProjection(Director::Projection::_2D);
    Scene* scene = Scene::create();
    // The scene is made the running one before culling is checked against its default camera.
    director->runWithScene(scene);
    director->setNextScene();
    Renderer* renderer = director->getRenderer();
    Mat4 inside;
    inside.m[12] = 100.0f;
    inside.m[13] = 100.0f;
    Mat4 outside;
    outside.m[12] = 2000.0f;
    const Size size(50.0f, 50.0f);

    // With no visiting camera every node counts as visible, even one at x 2000.
    EXPECT_TRUE(renderer->checkVisibility(outside, size));
    Camera::visitingCamera = scene->getDefaultCamera();
    EXPECT_TRUE(renderer->checkVisibility(inside, size));
    EXPECT_FALSE(renderer->checkVisibility(outside, size));
    // Partly on screen counts as visible.
    Mat4 edge;
    // A 50-wide node at x -40 spans -40 to 10 and so overlaps the window's left edge.
    edge.m[12] = -40.0f;
    EXPECT_TRUE(renderer->checkVisibility(edge, size));
    // A camera other than the scene's default one is not culled against and reports visible.
    Camera::visitingCamera = Camera::create();
    EXPECT_TRUE(renderer->checkVisibility(outside, size));
}

TEST(CameraBackgroundDepthBrushGL, FillsTheDepthBufferAndRestoresTheDepthState)
{
    DirectorGLFixture fixture;
    KORVANT_REQUIRE_GL_CONTEXT(fixture);
    Camera* camera = Camera::create();
    CameraBackgroundDepthBrush* brush = CameraBackgroundBrush::createDepthBrush(1.0f);
    ASSERT_NE(brush->getGLProgramState(), nullptr);

    struct Case {
        float brushDepth;
        float windowDepth;
        bool depthTest;
        GLenum depthFunc;
        GLboolean depthWrite;
    };
    // Each case starts from GL state that would block the brush's write: in the first the depth
    // test is on with LEQUAL against a cleared 0.25 and writes are masked, in the second the test
    // is off, which in GL stops depth writes. The brush must write anyway and then put the state
    // back.
    const Case cases[] = {
        {1.0f, 1.0f, true, GL_LEQUAL, GL_FALSE},
        {0.0f, 0.5f, false, GL_GREATER, GL_TRUE},
    };
    for (const Case& c : cases) {
        CameraBackgroundDepthBrush* testBrush = CameraBackgroundBrush::createDepthBrush(c.brushDepth);
        glcall::clearColor(0.0f, 0.0f, 1.0f, 1.0f);
        // Clearing depth to 0.25 makes any write by the brush show in the read back.
        glcall::clearDepth(0.25);
        glcall::depthMask(GL_TRUE);
        glcall::clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (c.depthTest)
            glcall::enable(GL_DEPTH_TEST);
        else
            glcall::disable(GL_DEPTH_TEST);
        glcall::depthFunc(c.depthFunc);
        glcall::depthMask(c.depthWrite);

        testBrush->drawBackground(camera);

        float depth = 0.0f;
        // Pixel (32, 32) is sampled: brush depth 1 reads back 1, brush depth 0 reads back 0.5.
        glcall::readPixels(32, 32, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
        EXPECT_NEAR(depth, c.windowDepth, 1e-6f) << c.brushDepth;
        // The colour stays the clear blue, so the brush touches depth only.
        EXPECT_EQ(fixture.readPixel(32, 32), (std::vector<uint8_t>{0, 0, 255, 255})) << "colour untouched";

        EXPECT_EQ(glcall::isEnabled(GL_DEPTH_TEST), c.depthTest ? GL_TRUE : GL_FALSE);
        GLint func = 0;
        glcall::getIntegerv(GL_DEPTH_FUNC, &func);
        EXPECT_EQ(static_cast<GLenum>(func), c.depthFunc);
        GLboolean write = GL_FALSE;
        glcall::getBooleanv(GL_DEPTH_WRITEMASK, &write);
        EXPECT_EQ(write, c.depthWrite);
        // The colour and stencil write masks must come back fully open as well.
        GLboolean colorWrite[4] = {};
        glcall::getBooleanv(GL_COLOR_WRITEMASK, colorWrite);
        for (GLboolean channel : colorWrite)
            EXPECT_EQ(channel, GL_TRUE);
        GLint stencilWrite = 0;
        glcall::getIntegerv(GL_STENCIL_WRITEMASK, &stencilWrite);
        EXPECT_EQ(stencilWrite & 0xFF, 0xFF);
    }
    // Leaves the depth test off and depth writes masked for whatever runs next.
    glcall::disable(GL_DEPTH_TEST);
    glcall::depthMask(GL_FALSE);
}
