#pragma once

#include "engine/base/EventKeyboard.h"
#include "engine/math/Rect.h"
#include "engine/platform/GLView.h"

#include <cstdint>
#include <string>
#include <unordered_map>

struct GLFWmonitor;
struct GLFWwindow;

namespace engine {

// The desktop window with its OpenGL context, on GLFW 3 and GLEW. Turns the
// window library's callbacks into engine input: keyboard events, mouse
// events with the left button as touch 0, typed characters and editing keys
// for the text input, window moves, resizes and minimising. The context is
// a compatibility one (GLFW's default hints): the engine relies on GL 2.1
// features. Only one view exists at a time. Main thread only.
class GLViewImpl : public GLView {
public:
    // Autoreleased; null when the window or a usable GL context cannot be
    // made (the reason goes to messageBox). Only the rectangle's size is used.
    static GLViewImpl* create(const std::string& viewName, const Rect& rect, float frameZoomFactor = 1.0f);

    ~GLViewImpl() override;

    // Marks the window to close, forgets it and drops the view's reference.
    void end() override;
    bool isOpenGLReady() override;
    void swapBuffers() override;
    void setIMEKeyboardState(bool open) override;
    // True once the window is gone.
    bool windowShouldClose() override;
    // The input callbacks below run inside this call.
    void pollEvents() override;
    void setFrameSize(float width, float height) override;
    void setFrameZoomFactor(float zoomFactor) override;
    float getFrameZoomFactor() const override;
    void setCursorVisible(bool visible) override;
    int getRetinaFactor() const override;
    void setViewPortInPoints(float x, float y, float width, float height) override;
    void setScissorInPoints(float x, float y, float width, float height) override;
    Rect getScissorRect() const override;
    bool isIconified() const override;
    void restore() override;
    // Also retitles the window once it is open.
    void setViewName(const std::string& viewName) override;

    // The window library's window (null after end); the game installs its
    // own callbacks on it and reads its position.
    GLFWwindow* getWindow() const { return _mainWindow; }
    // "GLFWError #<code> Happen, <description>" of the last error.
    const std::string& getLastError() const { return _glfwError; }
    // Frames the buffer swap waits for (1 with vertical sync, 0 without);
    // nothing once the window is gone.
    void setSwapInterval(int interval);

    // The window library's callbacks, public so that tests can inject input.
    void onError(int errorID, const char* errorDesc);
    void onMouseButton(int button, int action, int modifiers);
    void onCursorMove(double x, double y);
    void onScroll(double x, double y);
    void onKey(int key, int scancode, int action, int modifiers);
    void onChar(unsigned int character);
    void onWindowPos(int x, int y);
    void onFramebufferSize(int width, int height);
    void onWindowSize(int width, int height);
    void onWindowIconify(int iconified);

    // Samples per pixel asked for at window creation; 0 asks for none.
    static int antialiasingSamples;
    // Window-library key -> engine key code; rebuilt by the constructor.
    // Looking up an unknown key enters it with KEY_NONE.
    static std::unordered_map<int, EventKeyboard::KeyCode> keyCodeMap;

protected:
    GLViewImpl();

    bool initWithRect(const std::string& viewName, Rect rect, float frameZoomFactor);
    // GL entry points; failures are reported but do not fail the window.
    bool initGlew();
    bool bindFramebufferEntryPoints();
    void updateFrameSize();
    // Cursor in design points, origin bottom left of the design area.
    float cursorX() const;
    float cursorY() const;

    bool _captured = false;
    bool _supportTouch = false;
    bool _isInRetinaMonitor = false;
    bool _isRetinaEnabled = false;
    int _retinaFactor = 1;
    float _frameZoomFactor = 1.0f;
    GLFWwindow* _mainWindow = nullptr;
    GLFWmonitor* _monitor = nullptr;
    std::string _glfwError;
    float _mouseX = 0.0f;
    float _mouseY = 0.0f;
    // Buttons held, as reported to onMouseButton (bit = button number).
    unsigned int _mouseButtonsDown = 0;
};

// Seconds and microseconds of the engine's high-resolution clock.
struct TimeOfDay {
    int32_t seconds = 0;
    int32_t microseconds = 0;
};

// Always 0.
int getTimeOfDay(TimeOfDay* time);

// Moves the director's desktop window to (x, y) when a connected monitor
// contains that point (edges included); otherwise the window stays.
void PlaceWindowOnMonitor(int x, int y);

// The clipboard text (UTF-8, owned by the window library), or null without
// a desktop window.
const char* GetClipboardString();
// Nothing without a desktop window.
void SetClipboardString(const char* text);

} // namespace engine
