#include "tests/support/GLTestContext.h"

#include "tests/support/GLDriver.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <cstdlib>
#include <cstring>

namespace engine::testing {

namespace {
std::string s_lastGlfwError;
void onGlfwError(int, const char* description)
{
    s_lastGlfwError = description ? description : "";
}

} // namespace

GLTestContext::GLTestContext(int width, int height)
    : _width(width)
    , _height(height)
{
    glfwSetErrorCallback(onGlfwError);
    if (!glfwInit()) {
        _error = "glfwInit failed: " + s_lastGlfwError;
        return;
    }
    glfwDefaultWindowHints();
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    glfwWindowHint(GLFW_DEPTH_BITS, 24);
    glfwWindowHint(GLFW_STENCIL_BITS, 8);
    _window = glfwCreateWindow(width, height, "test", nullptr, nullptr);
    if (!_window) {
        _error = "glfwCreateWindow failed: " + s_lastGlfwError;
        glfwTerminate();
        return;
    }
    glfwMakeContextCurrent(_window);
    glewExperimental = GL_TRUE;
    GLenum status = glewInit();
    // GLEW 2.1 reports "no GLX display" under some servers although the
    // entry points are loaded; only missing GL 2 entry points are fatal.
    if (status != GLEW_OK && !glCreateShader) {
        _error = "glewInit failed";
        glfwDestroyWindow(_window);
        _window = nullptr;
        glfwTerminate();
        return;
    }
    keepGLDriversLoaded();
    glViewport(0, 0, width, height);
}

GLTestContext::~GLTestContext()
{
    if (_window) {
        glfwDestroyWindow(_window);
        glfwTerminate();
    }
}

std::vector<uint8_t> readBackBufferRect(int x, int y, int width, int height)
{
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
}

std::vector<uint8_t> GLTestContext::readPixel(int x, int y) const
{
    return readBackBufferRect(x, y, 1, 1);
}

bool GLTestContext::required()
{
    const char* value = std::getenv("KORVANT_REQUIRE_GL");
    return value && std::strcmp(value, "0") != 0 && *value;
}

} // namespace engine::testing
