#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct GLFWwindow;

namespace engine::testing {

// A hidden window with a current compatibility GL context (Mesa under Xvfb
// in CI). ok() is false when no context could be made; use
// KORVANT_REQUIRE_GL_CONTEXT in a test to fail (CI) or skip (no display).
class GLTestContext {
public:
    explicit GLTestContext(int width = 64, int height = 64);
    ~GLTestContext();

    GLTestContext(const GLTestContext&) = delete;
    GLTestContext& operator=(const GLTestContext&) = delete;

    bool ok() const { return _window != nullptr; }
    const std::string& error() const { return _error; }
    GLFWwindow* window() const { return _window; }
    int width() const { return _width; }
    int height() const { return _height; }

    // RGBA of one pixel of the back buffer (origin bottom-left).
    std::vector<uint8_t> readPixel(int x, int y) const;

    // True when the run demands GL (make test sets KORVANT_REQUIRE_GL=1).
    static bool required();

private:
    GLFWwindow* _window = nullptr;
    std::string _error;
    int _width;
    int _height;
};

// Starts the window library, trying again for a few seconds (scaled by the
// run's factor) while the display cannot be reached, and saying so on
// stderr: an X server that is busy or between clients refuses a connection
// now and then. False with the library's last error when it never came.
bool initWindowSystem(std::string& error);

// RGBA rows of a rectangle of the current context's back buffer (origin bottom-left).
std::vector<uint8_t> readBackBufferRect(int x, int y, int width, int height);

} // namespace engine::testing

// Fails when GL is required, skips otherwise.
#define KORVANT_REQUIRE_GL_CONTEXT(ctx)                                                  \
    do {                                                                                 \
        if (!(ctx).ok()) {                                                               \
            if (::engine::testing::GLTestContext::required())                            \
                FAIL() << "no GL context: " << (ctx).error();                            \
            else                                                                         \
                GTEST_SKIP() << "no GL context: " << (ctx).error();                      \
        }                                                                                \
    } while (0)
