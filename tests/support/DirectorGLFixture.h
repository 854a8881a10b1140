#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {
class Director;
class GLViewImpl;
} // namespace engine

namespace engine::testing {

// The base of GL tests that need the engine's own window: a desktop window
// (GLViewImpl, hidden unless asked otherwise) with the context attributes
// of the application (RGBA 8, depth 24, stencil 8), attached to the
// director. ok() is false when no window could be made (error() says why);
// use KORVANT_REQUIRE_GL_CONTEXT from GLTestContext.h.
//
// Input is injected by calling the view's callbacks directly, e.g.
// view()->onKey(GLFW_KEY_ENTER, 0, GLFW_PRESS, 0) or
// view()->onCursorMove(10, 20); they behave as when the window library
// calls them from pollEvents.
//
// The destructor purges the director (its last main loop) and destroys the
// window, so fixtures may follow one another in a test.
class DirectorGLFixture {
public:
    explicit DirectorGLFixture(int width = 64, int height = 64, bool visible = false);
    ~DirectorGLFixture();

    DirectorGLFixture(const DirectorGLFixture&) = delete;
    DirectorGLFixture& operator=(const DirectorGLFixture&) = delete;

    bool ok() const { return _view != nullptr; }
    const std::string& error() const { return _error; }
    GLViewImpl* view() const { return _view; }
    Director* director() const;
    int width() const { return _width; }
    int height() const { return _height; }

    // RGBA of one pixel of the back buffer (origin bottom left). Read
    // before a swap: after it the buffer's content is undefined.
    std::vector<uint8_t> readPixel(int x, int y) const;
    // The whole back buffer, RGBA rows from the bottom.
    std::vector<uint8_t> readBackBuffer() const;
    // Draws one frame (Director::drawScene) and returns the back buffer as
    // it was after the frame's drawing, before the swap.
    std::vector<uint8_t> drawFrame();
    // The same for a part of the buffer (origin bottom left), which reads
    // back much less than the whole.
    std::vector<uint8_t> drawFrame(int x, int y, int width, int height);
    // One frame that nobody looks at: reading the buffer back costs a
    // GL test more than the drawing under the sanitizers.
    void stepFrame();
    // RGBA of (x, y) in a buffer from readBackBuffer or drawFrame.
    std::vector<uint8_t> pixelAt(const std::vector<uint8_t>& buffer, int x, int y) const;

private:
    GLViewImpl* _view = nullptr;
    std::string _error;
    int _width;
    int _height;
};

} // namespace engine::testing
