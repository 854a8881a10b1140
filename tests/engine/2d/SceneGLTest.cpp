/*
 * Draws real frames through a GL fixture and reads pixels back to check how a running scene
 * renders with its cameras. ColorNode queues a custom command whose callback draws the node's
 * content rectangle as a four-vertex triangle strip. Each ColorNode draw is journalled with
 * Camera::visitingCamera at that moment. SceneGL adds such squares to the running scene. Tests
 * check pixel colours, draw order, which camera drove each draw and GL call counts, and where they
 * check the static camera, that it is null again after the frame.
 */
#include "engine/2d/Camera.h"
#include "engine/2d/Scene.h"
#include "engine/base/Director.h"
#include "engine/platform/GLCall.h"
#include "engine/renderer/CustomCommand.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Types.h"
#include "tests/engine/2d/Scene2DGLFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

namespace {

using Journal = std::vector<std::string>;
using Pixel = std::vector<uint8_t>;

// RGBA bytes in the form pixelAt returns them; the clear colour gives opaque black.
const Pixel kRedPixel{255, 0, 0, 255};
const Pixel kGreenPixel{0, 255, 0, 255};
const Pixel kBlackPixel{0, 0, 0, 255};

// A drawable node: its content rectangle in one colour, drawn by a custom
// command through the position-colour program with the pass's projection.
// Each draw is noted with the camera that asked for it.
class ColorNode : public Node {
public:
    static ColorNode* create(const Color4B& color, const Size& size, const std::string& label, Journal* journal)
    {
        auto* node = new ColorNode;
        node->_color = color;
        node->_label = label;
        node->_journal = journal;
        node->init();
        node->setContentSize(size);
        node->autorelease();
        return node;
    }

    // The one member command is re-initialised on each draw with the node's global z and current
    // transform. Its callback captures this, so the node must still exist when the renderer runs
    // the queued command.
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override
    {
        _journal->push_back(_label);
        cameras.push_back(Camera::visitingCamera);
        _transform = transform;
        _command.init(_globalZOrder, transform, flags);
        _command.func = [this] { drawQuad(); };
        renderer->addCommand(&_command);
    }

    std::vector<Camera*> cameras;

private:
    struct Vertex {
        float x, y, z;
        Color4B color;
    };

    // Runs while the renderer executes the queue, reading the transform saved by the last draw.
    void drawQuad()
    {
        GLProgramState* state = GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_COLOR);
        state->apply(_transform);
        const float w = _contentSize.width;
        const float h = _contentSize.height;
        // Corners in the order (0,0), (w,0), (0,h), (w,h), so the strip's two triangles cover the
        // whole rectangle.
        const Vertex vertices[] = {{0, 0, 0, _color}, {w, 0, 0, _color}, {0, h, 0, _color}, {w, h, 0, _color}};
        // With no buffer bound, the attribute pointers name client memory; the stack array is read
        // during drawArrays, before this function returns.
        glcall::bindBuffer(GL_ARRAY_BUFFER, 0);
        GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POSITION | GL::VERTEX_ATTRIB_FLAG_COLOR);
        glcall::vertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                                    &vertices[0].x);
        // GL_TRUE normalises the colour bytes to 0..1 for the shader.
        glcall::vertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                                    &vertices[0].color);
        glcall::drawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }

    Color4B _color;
    std::string _label;
    Journal* _journal = nullptr;
    Mat4 _transform;
    CustomCommand _command;
};

// A 64 x 64 window with the 2D projection, a black clear colour and a
// running scene.
class SceneGL : public engine::testing::Scene2DGLTest {
protected:
    SceneGL()
        : Scene2DGLTest(64, 64)
    {
    }

    // Each node is a square of the given side in the given colour, journalled into the fixture's
    // shared journal and owned by the scene once added.
    ColorNode* addNode(const Color4B& color, float x, float y, float side, const std::string& label)
    {
        ColorNode* node = ColorNode::create(color, Size(side, side), label, &journal);
        node->setPosition(x, y);
        scene->addChild(node);
        return node;
    }

    Journal journal;
};

} // namespace

TEST_F(SceneGL, RunningSceneShowsItsNodeInItsColourEveryFrame)
{
    ColorNode* node = addNode(Color4B(255, 0, 0, 255), 8.0f, 8.0f, 16.0f, "red");
    std::vector<uint8_t> frame = fixture.drawFrame();
    // At (8, 8) with side 16 the red square covers pixels 9 and 16, and (40, 40) stays at the
    // clear colour.
    EXPECT_EQ(fixture.pixelAt(frame, 16, 16), kRedPixel);
    EXPECT_EQ(fixture.pixelAt(frame, 9, 9), kRedPixel);
    EXPECT_EQ(fixture.pixelAt(frame, 40, 40), kBlackPixel);

    node->setPosition(40.0f, 40.0f);
    frame = fixture.drawFrame();
    EXPECT_EQ(fixture.pixelAt(frame, 48, 48), kRedPixel);
    EXPECT_EQ(fixture.pixelAt(frame, 16, 16), kBlackPixel);
    // One journal entry per frame, each driven by the scene's default camera.
    EXPECT_EQ(journal, (Journal{"red", "red"}));
    EXPECT_EQ(node->cameras, (std::vector<Camera*>{scene->getDefaultCamera(), scene->getDefaultCamera()}));
    EXPECT_EQ(Camera::visitingCamera, nullptr);
}

// Checks that a camera of lower depth runs its pass first, so its masked node is drawn beneath a
// node added earlier.
TEST_F(SceneGL, CameraOfLowerDepthDrawsItsMaskedNodeFirst)
{
    Camera* second = Camera::create();
    second->setCameraFlag(2);
    second->setDepth(-1);
    scene->addChild(second);
    // Added last: in one pass it would end on top.
    ColorNode* plain = addNode(Color4B(255, 0, 0, 255), 8.0f, 8.0f, 16.0f, "plain");
    ColorNode* masked = addNode(Color4B(0, 255, 0, 255), 0.0f, 0.0f, 32.0f, "masked");
    masked->setCameraMask(2);

    glcall::resetCallCounts();
    const std::vector<uint8_t> frame = fixture.drawFrame();
    EXPECT_EQ(journal, (Journal{"masked", "plain"}));
    EXPECT_EQ(masked->cameras, (std::vector<Camera*>{second}));
    EXPECT_EQ(plain->cameras, (std::vector<Camera*>{scene->getDefaultCamera()}));
    // Each camera's depth brush ran, and only they drew elements.
    EXPECT_EQ(glcall::callCount(glcall::Fn::DrawElements), 2u);
    EXPECT_EQ(fixture.pixelAt(frame, 16, 16), kRedPixel);
    // (28, 28) lies outside the red square's 8..24 span but inside the green 32-pixel square.
    EXPECT_EQ(fixture.pixelAt(frame, 28, 28), kGreenPixel);
    EXPECT_EQ(Camera::visitingCamera, nullptr);
}

// Checks that an invisible camera runs no pass at all, so neither its background nor its masked
// node is drawn.
TEST_F(SceneGL, InvisibleCameraDrawsNothing)
{
    Camera* second = Camera::create();
    second->setCameraFlag(2);
    second->setDepth(-1);
    second->setVisible(false);
    scene->addChild(second);
    addNode(Color4B(255, 0, 0, 255), 8.0f, 8.0f, 16.0f, "plain");
    addNode(Color4B(0, 255, 0, 255), 0.0f, 0.0f, 32.0f, "masked")->setCameraMask(2);

    glcall::resetCallCounts();
    const std::vector<uint8_t> frame = fixture.drawFrame();
    EXPECT_EQ(journal, (Journal{"plain"}));
    // Not even its background brush.
    EXPECT_EQ(glcall::callCount(glcall::Fn::DrawElements), 1u);
    EXPECT_EQ(fixture.pixelAt(frame, 28, 28), kBlackPixel);
    EXPECT_EQ(fixture.pixelAt(frame, 16, 16), kRedPixel);
    EXPECT_EQ(Camera::visitingCamera, nullptr);
}

// Checks that a node drawn after the scene's pass, with no visiting camera set, is drawn whatever
// its mask.
TEST_F(SceneGL, NodeVisitedByHandAfterTheSceneIsNotHiddenByItsMask)
{
    addNode(Color4B(255, 0, 0, 255), 8.0f, 8.0f, 16.0f, "in scene");
    ColorNode* outside = ColorNode::create(Color4B(0, 255, 0, 255), Size(16.0f, 16.0f), "outside", &journal);
    // The node is in no scene, so this reference keeps it alive through the frame; it is cleared
    // from the director before the matching release.
    outside->retain();
    outside->setCameraMask(4);
    outside->setPosition(40.0f, 40.0f);
    // The game draws such nodes from its own draw pass, after the scene's.
    director->setNotificationNode(outside);
    const std::vector<uint8_t> frame = fixture.drawFrame();
    EXPECT_EQ(journal, (Journal{"in scene", "outside"}));
    EXPECT_EQ(outside->cameras, (std::vector<Camera*>{nullptr}));
    EXPECT_EQ(fixture.pixelAt(frame, 48, 48), kGreenPixel);
    director->setNotificationNode(nullptr);
    outside->release();
}
