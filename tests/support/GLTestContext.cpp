/*
 * Brings up a hidden GLFW window with a current GL context for rendering tests and reads pixels
 * back from it. initWindowSystem starts GLFW in a retry loop, keeping the library's last error
 * through a callback. The constructor then sets hints, creates the window, loads GL entry points
 * through GLEW and sets the viewport, undoing each step on failure so ok() stays false.
 * readBackBufferRect reads from whatever context is current.
 */
#include "tests/support/GLTestContext.h"

#include "tests/support/GLDriver.h"
#include "tests/support/TestTime.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace engine::testing {

namespace {
std::string s_lastGlfwError;
// Installed before glfwInit, so every failure message below can quote the library's own
// description; a null description is stored as empty.
void onGlfwError(int, const char* description)
{
    s_lastGlfwError = description ? description : "";
}

// How long a display that refuses the connection is tried again, on a
// quiet machine.
constexpr auto kDisplayRetry = std::chrono::seconds(5);
constexpr auto kDisplayRetryStep = std::chrono::milliseconds(100);

} // namespace

bool initWindowSystem(std::string& error)
{
    glfwSetErrorCallback(onGlfwError);
    const auto start = std::chrono::steady_clock::now();
    const auto end = start + scaled(kDisplayRetry);
    int tries = 0;
    for (;;) {
        s_lastGlfwError.clear();
        ++tries;
        if (glfwInit()) {
            if (tries > 1)
                std::fprintf(stderr, "window system reached at try %d\n", tries);
            return true;
        }
        // Checked only after a failed try, so at least one try always happens even when the scaled
        // deadline is zero.
        if (std::chrono::steady_clock::now() >= end)
            break;
        // Announced once, on the first failure, rather than at every 100 ms step.
        if (tries == 1) {
            const char* display = std::getenv("DISPLAY");
            std::fprintf(stderr, "window system not reached (%s) on display %s, trying again for %lld ms\n",
                         s_lastGlfwError.c_str(), display ? display : "(none)",
                         static_cast<long long>(scaled(kDisplayRetry).count()));
        }
        std::this_thread::sleep_for(kDisplayRetryStep);
    }
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    error = "glfwInit failed " + std::to_string(tries) + " times over " + std::to_string(waited.count()) +
            " ms: " + s_lastGlfwError;
    return false;
}

GLTestContext::GLTestContext(int width, int height)
    : _width(width)
    , _height(height)
{
    if (!initWindowSystem(_error))
        return;
    // Resets hints left by earlier windows before setting this window's own.
    glfwDefaultWindowHints();
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    glfwWindowHint(GLFW_DEPTH_BITS, 24);
    glfwWindowHint(GLFW_STENCIL_BITS, 8);
    _window = glfwCreateWindow(width, height, "test", nullptr, nullptr);
    if (!_window) {
        _error = "glfwCreateWindow failed: " + s_lastGlfwError;
        // glfwInit succeeded, so it is undone here; the destructor terminates only when a window
        // exists.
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
    // Rows are packed with no padding, so width times height times 4 bytes is exactly what is
    // written.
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
    // False when unset, empty or "0"; any other value, such as "1", demands GL.
    return value && std::strcmp(value, "0") != 0 && *value;
}

} // namespace engine::testing
