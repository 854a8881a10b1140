#include "engine/platform/GLView.h"

namespace engine {

namespace {

GLContextAttrs s_glContextAttrs;

} // namespace

GLView::GLView() = default;

GLView::~GLView() = default;

bool GLView::windowShouldClose()
{
    return false;
}

void GLView::pollInputEvents()
{
    pollEvents();
}

void GLView::pollEvents()
{
}

const Size& GLView::getFrameSize() const
{
    return _screenSize;
}

void GLView::setFrameSize(float width, float height)
{
    _designResolutionSize = _screenSize = Size(width, height);
}

void GLView::setFrameZoomFactor(float)
{
}

float GLView::getFrameZoomFactor() const
{
    return 1.0f;
}

void GLView::setCursorVisible(bool)
{
}

int GLView::getRetinaFactor() const
{
    return 1;
}

bool GLView::setContentScaleFactor(float)
{
    return false;
}

float GLView::getContentScaleFactor() const
{
    return 1.0f;
}

bool GLView::isRetinaDisplay() const
{
    return false;
}

Size GLView::getVisibleSize() const
{
    if (_resolutionPolicy == ResolutionPolicy::NO_BORDER)
        return Size(_screenSize.width / _scaleX, _screenSize.height / _scaleY);
    return _designResolutionSize;
}

Vec2 GLView::getVisibleOrigin() const
{
    if (_resolutionPolicy == ResolutionPolicy::NO_BORDER) {
        return Vec2((_designResolutionSize.width - _screenSize.width / _scaleX) / 2,
                    (_designResolutionSize.height - _screenSize.height / _scaleY) / 2);
    }
    return Vec2::ZERO;
}

Rect GLView::getVisibleRect() const
{
    return Rect(getVisibleOrigin(), getVisibleSize());
}

const Size& GLView::getDesignResolutionSize() const
{
    return _designResolutionSize;
}

void GLView::setViewPortInPoints(float, float, float, float)
{
    // camera: Camera::setDefaultViewport(x * _scaleX + _viewPortRect.origin.x,
    // y * _scaleY + _viewPortRect.origin.y, width * _scaleX, height * _scaleY)
}

void GLView::setViewName(const std::string& viewName)
{
    _viewName = viewName;
}

void GLView::setGLContextAttrs(const GLContextAttrs& attrs)
{
    s_glContextAttrs = attrs;
}

GLContextAttrs GLView::getGLContextAttrs()
{
    return s_glContextAttrs;
}

} // namespace engine
