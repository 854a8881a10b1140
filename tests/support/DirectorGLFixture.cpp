#include "tests/support/DirectorGLFixture.h"

#include "tests/support/GLDriver.h"
#include "tests/support/GLTestContext.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/EventListenerCustom.h"
#include "engine/base/PoolManager.h"
#include "engine/network/HttpClient.h"
#include "engine/platform/GLView.h"
#include "engine/platform/GLViewImpl.h"
#include "engine/platform/MessageBox.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

namespace engine::testing {

DirectorGLFixture::DirectorGLFixture(int width, int height, bool visible)
    : _width(width)
    , _height(height)
{
    // The view only adds its own hints, so the visibility set here holds
    // when it creates the window (its glfwInit is then a no-op).
    if (!initWindowSystem(_error))
        return;
    glfwDefaultWindowHints();
    glfwWindowHint(GLFW_VISIBLE, visible ? GLFW_TRUE : GLFW_FALSE);

    GLContextAttrs attrs;
    attrs.redBits = attrs.greenBits = attrs.blueBits = attrs.alphaBits = 8;
    attrs.depthBits = 24;
    attrs.stencilBits = 8;
    GLView::setGLContextAttrs(attrs);

    MessageBoxHook previous = setMessageBoxHook(
        [this](const std::string& text, const std::string& title) { _error += title + ": " + text + "\n"; });
    _view = GLViewImpl::create("test", Rect(0, 0, static_cast<float>(width), static_cast<float>(height)), 1.0f);
    setMessageBoxHook(previous);
    if (!_view) {
        if (_error.empty())
            _error = "GLViewImpl::create failed";
        return;
    }
    _view->retain();
    // The window's end unloads the driver; its leaks must stay nameable.
    keepGLDriversLoaded();
    Director::getInstance()->setOpenGLView(_view);
}

DirectorGLFixture::~DirectorGLFixture()
{
    if (!_view)
        return;
    // The HTTP client delivers its answers through the scheduler of the
    // director it was made under: it goes with that director, as it goes at
    // the application's end, so that the next window's does not wait on a
    // scheduler that no longer runs.
    network::HttpClient::destroyInstance();
    if (Director* d = Director::getInstanceIfExists()) {
        d->end();
        d->mainLoop();
    }
    _view->release();
    // The pool's reference is the last one: the window goes now.
    PoolManager::getInstance()->getCurrentPool()->clear();
}

Director* DirectorGLFixture::director() const
{
    return Director::getInstance();
}

std::vector<uint8_t> DirectorGLFixture::readPixel(int x, int y) const
{
    return readBackBufferRect(x, y, 1, 1);
}

std::vector<uint8_t> DirectorGLFixture::readBackBuffer() const
{
    return readBackBufferRect(0, 0, _width, _height);
}

std::vector<uint8_t> DirectorGLFixture::drawFrame()
{
    return drawFrame(0, 0, _width, _height);
}

std::vector<uint8_t> DirectorGLFixture::drawFrame(int x, int y, int width, int height)
{
    std::vector<uint8_t> frame;
    EventDispatcher* dispatcher = director()->getEventDispatcher();
    // The director's last event before the swap.
    EventListenerCustom* listener = EventListenerCustom::create(
        Director::EVENT_AFTER_DRAW,
        [&frame, x, y, width, height](EventCustom*) { frame = readBackBufferRect(x, y, width, height); });
    dispatcher->addEventListenerWithFixedPriority(listener, 1);
    director()->drawScene();
    dispatcher->removeEventListener(listener);
    return frame;
}

void DirectorGLFixture::stepFrame()
{
    director()->drawScene();
}

std::vector<uint8_t> DirectorGLFixture::pixelAt(const std::vector<uint8_t>& buffer, int x, int y) const
{
    const size_t offset = (static_cast<size_t>(y) * static_cast<size_t>(_width) + static_cast<size_t>(x)) * 4;
    if (x < 0 || y < 0 || x >= _width || y >= _height || offset + 4 > buffer.size())
        return {};
    return std::vector<uint8_t>(buffer.begin() + static_cast<ptrdiff_t>(offset),
                                buffer.begin() + static_cast<ptrdiff_t>(offset) + 4);
}

} // namespace engine::testing
