/*
 * Opens a hidden engine window, hands it to the director with a 2D projection and sets a retained
 * scene running. drawFrame renders that scene, and pixels reads back the result. open must succeed
 * before either is called.
 */
#include "bench/SceneWindow.h"

#include "engine/2d/Scene.h"
#include "engine/base/Director.h"
#include "engine/platform/GLCall.h"
#include "engine/platform/GLViewImpl.h"
#include "engine/renderer/Renderer.h"

#include <GLFW/glfw3.h>

using namespace engine;

bool SceneWindow::open(const char* title, int width, int height, std::string* error)
{
    if (!glfwInit()) {
        *error = "glfwInit failed";
        return false;
    }
    glfwDefaultWindowHints();
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    view = GLViewImpl::create(title, Rect(0, 0, static_cast<float>(width), static_cast<float>(height)), 1.0f);
    if (!view) {
        *error = "no GL window (is a display or Xvfb running?)";
        return false;
    }
    // The view and scene are retained so autorelease pool clears do not free them; the owner
    // releases them.
    view->retain();
    this->width = width;
    this->height = height;
    // Vsync is off, so frame times are not held to the display's refresh.
    glfwSwapInterval(0);

    director = Director::getInstance();
    director->setOpenGLView(view);
    director->setProjection(Director::Projection::_2D);
    scene = Scene::create();
    scene->retain();
    director->runWithScene(scene);
    director->setNextScene();
    return true;
}

void SceneWindow::drawFrame()
{
    Renderer* renderer = director->getRenderer();
    renderer->clear();
    // The push and pop leave the modelview stack as it was found.
    director->pushMatrix(Director::MatrixStackType::MODELVIEW);
    renderer->clearDrawStats();
    scene->render(renderer);
    renderer->render();
    director->popMatrix(Director::MatrixStackType::MODELVIEW);
}

std::vector<uint8_t> SceneWindow::pixels() const
{
    // Four bytes per pixel, so 1024 x 768 gives 3,145,728 bytes.
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    // Alignment 1 packs the rows with no padding, matching the buffer's size.
    glcall::pixelStorei(GL_PACK_ALIGNMENT, 1);
    glcall::readPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
}
