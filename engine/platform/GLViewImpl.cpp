/*
 * Drives a GLFW window as the engine's view: it creates the window and its GL context, loads GL
 * entry points, and turns the window library's callbacks into engine mouse, keyboard, text and
 * touch events. The constructor builds the static key table, makes itself the target of the file's
 * callback functions and initialises GLFW. create then runs initWithRect, which makes the window,
 * adopts the size actually granted, registers the callbacks and checks the GL version before
 * initGlew. Frame-buffer pixels differ from design points by the scales, the viewport origin, the
 * retina factor and the zoom factor, and the conversions below apply all four. The helpers at the
 * end reach the window through the director's view.
 */
#include "engine/platform/GLViewImpl.h"

// GLEW before the window library, which must not pull in the system GL header first.
#include "engine/platform/GLCall.h"

#include <GLFW/glfw3.h>

#include "engine/2d/Camera.h"
#include "engine/base/Clock.h"
#include "engine/base/Director.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/EventMouse.h"
#include "engine/base/IMEDispatcher.h"
#include "engine/base/Log.h"
#include "engine/base/StringUtils.h"
#include "engine/base/Utils.h"
#include "engine/platform/Application.h"
#include "engine/platform/MessageBox.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <vector>

namespace engine {

// Sample count for multisampling; zero leaves the hint unset, so the window library's default
// applies.
int GLViewImpl::antialiasingSamples = 0;
// Shared by every view and rebuilt by each constructor.
std::unordered_map<int, EventKeyboard::KeyCode> GLViewImpl::keyCodeMap;

namespace {

using KeyCode = EventKeyboard::KeyCode;

struct KeyPair {
    int glfwKey;
    KeyCode code;
};

KeyCode code(int value)
{
    return static_cast<KeyCode>(value);
}

// The window library's keys and the engine's codes, in the order they are
// entered: a later pair for the same key replaces an earlier one.
std::vector<KeyPair> buildKeyTable()
{
    std::vector<KeyPair> table;
    // Maps consecutive keys to consecutive codes: the key two past firstKey gets firstCode + 2, so
    // this relies on both enums listing the run in the same order.
    auto range = [&table](int firstKey, int lastKey, int firstCode) {
        for (int key = firstKey; key <= lastKey; ++key)
            table.push_back({key, code(firstCode + (key - firstKey))});
    };
    // Maps every key in the run to the one code.
    auto fixed = [&table](int firstKey, int lastKey, int value) {
        for (int key = firstKey; key <= lastKey; ++key)
            table.push_back({key, code(value)});
    };
    table.push_back({GLFW_KEY_UNKNOWN, KeyCode::KEY_NONE});
    table.push_back({GLFW_KEY_SPACE, KeyCode::KEY_SPACE});
    table.push_back({GLFW_KEY_APOSTROPHE, KeyCode::KEY_APOSTROPHE});
    range(GLFW_KEY_COMMA, GLFW_KEY_SLASH, static_cast<int>(KeyCode::KEY_COMMA));
    range(GLFW_KEY_0, GLFW_KEY_9, static_cast<int>(KeyCode::KEY_0));
    table.push_back({GLFW_KEY_SEMICOLON, KeyCode::KEY_SEMICOLON});
    table.push_back({GLFW_KEY_EQUAL, KeyCode::KEY_EQUAL});
    range(GLFW_KEY_A, GLFW_KEY_Z, static_cast<int>(KeyCode::KEY_A));
    range(GLFW_KEY_LEFT_BRACKET, GLFW_KEY_RIGHT_BRACKET, static_cast<int>(KeyCode::KEY_LEFT_BRACKET));
    table.push_back({GLFW_KEY_GRAVE_ACCENT, KeyCode::KEY_GRAVE});
    table.push_back({GLFW_KEY_WORLD_1, KeyCode::KEY_GRAVE});
    table.push_back({GLFW_KEY_WORLD_2, KeyCode::KEY_NONE});
    table.push_back({GLFW_KEY_ESCAPE, KeyCode::KEY_ESCAPE});
    table.push_back({GLFW_KEY_ENTER, KeyCode::KEY_ENTER});
    table.push_back({GLFW_KEY_TAB, KeyCode::KEY_TAB});
    table.push_back({GLFW_KEY_BACKSPACE, KeyCode::KEY_BACKSPACE});
    table.push_back({GLFW_KEY_INSERT, KeyCode::KEY_INSERT});
    table.push_back({GLFW_KEY_DELETE, KeyCode::KEY_DELETE});
    table.push_back({GLFW_KEY_RIGHT, KeyCode::KEY_RIGHT_ARROW});
    table.push_back({GLFW_KEY_LEFT, KeyCode::KEY_LEFT_ARROW});
    table.push_back({GLFW_KEY_DOWN, KeyCode::KEY_DOWN_ARROW});
    table.push_back({GLFW_KEY_UP, KeyCode::KEY_UP_ARROW});
    table.push_back({GLFW_KEY_PAGE_UP, KeyCode::KEY_PG_UP});
    table.push_back({GLFW_KEY_PAGE_DOWN, KeyCode::KEY_PG_DOWN});
    table.push_back({GLFW_KEY_HOME, KeyCode::KEY_HOME});
    table.push_back({GLFW_KEY_END, KeyCode::KEY_END});
    table.push_back({GLFW_KEY_CAPS_LOCK, KeyCode::KEY_CAPS_LOCK});
    table.push_back({GLFW_KEY_SCROLL_LOCK, KeyCode::KEY_SCROLL_LOCK});
    table.push_back({GLFW_KEY_NUM_LOCK, KeyCode::KEY_NUM_LOCK});
    table.push_back({GLFW_KEY_PRINT_SCREEN, KeyCode::KEY_PRINT});
    table.push_back({GLFW_KEY_PAUSE, KeyCode::KEY_PAUSE});
    range(GLFW_KEY_F1, GLFW_KEY_F12, static_cast<int>(KeyCode::KEY_F1));
    fixed(GLFW_KEY_F13, GLFW_KEY_F25, static_cast<int>(KeyCode::KEY_NONE));
    // The keypad digits report the main digits' codes.
    range(GLFW_KEY_KP_0, GLFW_KEY_KP_9, static_cast<int>(KeyCode::KEY_0));
    table.push_back({GLFW_KEY_KP_DECIMAL, KeyCode::KEY_PERIOD});
    table.push_back({GLFW_KEY_KP_DIVIDE, KeyCode::KEY_KP_DIVIDE});
    table.push_back({GLFW_KEY_KP_MULTIPLY, KeyCode::KEY_KP_MULTIPLY});
    table.push_back({GLFW_KEY_KP_SUBTRACT, KeyCode::KEY_KP_MINUS});
    table.push_back({GLFW_KEY_KP_ADD, KeyCode::KEY_KP_PLUS});
    table.push_back({GLFW_KEY_KP_ENTER, KeyCode::KEY_KP_ENTER});
    table.push_back({GLFW_KEY_KP_EQUAL, KeyCode::KEY_EQUAL});
    table.push_back({GLFW_KEY_LEFT_SHIFT, KeyCode::KEY_LEFT_SHIFT});
    table.push_back({GLFW_KEY_LEFT_CONTROL, KeyCode::KEY_LEFT_CTRL});
    table.push_back({GLFW_KEY_LEFT_ALT, KeyCode::KEY_LEFT_ALT});
    table.push_back({GLFW_KEY_LEFT_SUPER, KeyCode::KEY_SUPER});
    table.push_back({GLFW_KEY_RIGHT_SHIFT, KeyCode::KEY_RIGHT_SHIFT});
    table.push_back({GLFW_KEY_RIGHT_CONTROL, KeyCode::KEY_RIGHT_CTRL});
    table.push_back({GLFW_KEY_RIGHT_ALT, KeyCode::KEY_RIGHT_ALT});
    table.push_back({GLFW_KEY_RIGHT_SUPER, KeyCode::KEY_SUPER});
    table.push_back({GLFW_KEY_MENU, KeyCode::KEY_MENU});
    // The table's last pair: the menu key reports nothing.
    table.push_back({GLFW_KEY_MENU, KeyCode::KEY_NONE});
    return table;
}

// operator[] inserts any key the table lacks with a value-initialised code, so an unlisted key
// reports the enumerator whose value is zero and also adds an entry to the map.
KeyCode lookUpKey(int glfwKey)
{
    return GLViewImpl::keyCodeMap[glfwKey];
}

// The view the window library's callbacks go to; null while none exists.
GLViewImpl* s_currentView = nullptr;

// Every callback below forwards to s_currentView and drops the report when no view is set, so
// events arriving after the view's destructor go nowhere.
void onGLFWError(int errorID, const char* errorDesc)
{
    if (s_currentView)
        s_currentView->onError(errorID, errorDesc);
}

void onGLFWMouseButton(GLFWwindow*, int button, int action, int modifiers)
{
    if (s_currentView)
        s_currentView->onMouseButton(button, action, modifiers);
}

void onGLFWCursorPos(GLFWwindow*, double x, double y)
{
    if (s_currentView)
        s_currentView->onCursorMove(x, y);
}

void onGLFWScroll(GLFWwindow*, double x, double y)
{
    if (s_currentView)
        s_currentView->onScroll(x, y);
}

void onGLFWChar(GLFWwindow*, unsigned int character)
{
    if (s_currentView)
        s_currentView->onChar(character);
}

void onGLFWKey(GLFWwindow*, int key, int scancode, int action, int modifiers)
{
    if (s_currentView)
        s_currentView->onKey(key, scancode, action, modifiers);
}

void onGLFWWindowPos(GLFWwindow*, int x, int y)
{
    if (s_currentView)
        s_currentView->onWindowPos(x, y);
}

void onGLFWFramebufferSize(GLFWwindow*, int width, int height)
{
    if (s_currentView)
        s_currentView->onFramebufferSize(width, height);
}

void onGLFWWindowSize(GLFWwindow*, int width, int height)
{
    if (s_currentView)
        s_currentView->onWindowSize(width, height);
}

void onGLFWWindowIconify(GLFWwindow*, int iconified)
{
    if (s_currentView)
        s_currentView->onWindowIconify(iconified);
}

void dispatchToDirector(Event* event)
{
    if (Director* director = Director::getInstanceIfExists())
        director->getEventDispatcher()->dispatchEvent(event);
}

// Re-applies the director's viewport after the window moves or resizes; without a director nothing
// happens.
void applyDirectorViewport()
{
    if (Director* director = Director::getInstanceIfExists())
        director->setViewport();
}

// An absolute tolerance, which suits the small ratios 0.5 and 2.0 that onFramebufferSize compares.
bool nearlyEqual(float a, float b)
{
    return std::fabs(a - b) < FLT_EPSILON;
}

// Null when there is no director or when its view is some other GLView type.
GLViewImpl* directorsWindowView()
{
    Director* director = Director::getInstanceIfExists();
    return director ? dynamic_cast<GLViewImpl*>(director->getOpenGLView()) : nullptr;
}

// The 17 frame-buffer entry points, loaded under name + suffix into GLEW's pointers.
template <typename Fn>
void loadEntryPoint(Fn& pointer, const char* name, const char* suffix)
{
    // With suffix "EXT", glGenFramebuffers is looked up as glGenFramebuffersEXT; a name the driver
    // lacks leaves the pointer null. The lookup needs the current context that initWithRect made.
    const std::string fullName = std::string(name) + suffix;
    pointer = reinterpret_cast<Fn>(glfwGetProcAddress(fullName.c_str()));
}

void loadFramebufferEntryPoints(const char* suffix)
{
    loadEntryPoint(glIsRenderbuffer, "glIsRenderbuffer", suffix);
    loadEntryPoint(glBindRenderbuffer, "glBindRenderbuffer", suffix);
    loadEntryPoint(glDeleteRenderbuffers, "glDeleteRenderbuffers", suffix);
    loadEntryPoint(glGenRenderbuffers, "glGenRenderbuffers", suffix);
    loadEntryPoint(glRenderbufferStorage, "glRenderbufferStorage", suffix);
    loadEntryPoint(glGetRenderbufferParameteriv, "glGetRenderbufferParameteriv", suffix);
    loadEntryPoint(glIsFramebuffer, "glIsFramebuffer", suffix);
    loadEntryPoint(glBindFramebuffer, "glBindFramebuffer", suffix);
    loadEntryPoint(glDeleteFramebuffers, "glDeleteFramebuffers", suffix);
    loadEntryPoint(glGenFramebuffers, "glGenFramebuffers", suffix);
    loadEntryPoint(glCheckFramebufferStatus, "glCheckFramebufferStatus", suffix);
    loadEntryPoint(glFramebufferTexture1D, "glFramebufferTexture1D", suffix);
    loadEntryPoint(glFramebufferTexture2D, "glFramebufferTexture2D", suffix);
    loadEntryPoint(glFramebufferTexture3D, "glFramebufferTexture3D", suffix);
    loadEntryPoint(glFramebufferRenderbuffer, "glFramebufferRenderbuffer", suffix);
    loadEntryPoint(glGetFramebufferAttachmentParameteriv, "glGetFramebufferAttachmentParameteriv", suffix);
    loadEntryPoint(glGenerateMipmap, "glGenerateMipmap", suffix);
}

} // namespace

// Construction

GLViewImpl::GLViewImpl()
{
    // Default title until initWithRect sets the caller's name.
    _viewName = "engine";

    // Clearing first drops the entries that lookUpKey inserted for earlier views; within the
    // table, later pairs then overwrite earlier ones for the same key.
    keyCodeMap.clear();
    for (const KeyPair& pair : buildKeyTable())
        keyCodeMap[pair.glfwKey] = pair.code;

    // Set before the error callback and glfwInit, so errors raised during initialisation already
    // reach onError and land in _glfwError.
    s_currentView = this;
    glfwSetErrorCallback(onGLFWError);
    // A failure shows when the window cannot be made.
    glfwInit();
}

GLViewImpl::~GLViewImpl()
{
    // Clears the callback target only if no newer view has replaced it.
    if (s_currentView == this)
        s_currentView = nullptr;
    // Also destroys the window.
    glfwTerminate();
}

GLViewImpl* GLViewImpl::create(const std::string& viewName, const Rect& rect, float frameZoomFactor)
{
    // If initWithRect fails, the view is released and null is returned; on success the caller
    // receives an autoreleased view.
    auto* view = new GLViewImpl;
    if (!view->initWithRect(viewName, rect, frameZoomFactor)) {
        view->release();
        return nullptr;
    }
    view->autorelease();
    return view;
}

bool GLViewImpl::initWithRect(const std::string& viewName, Rect rect, float frameZoomFactor)
{
    setViewName(viewName);
    _frameZoomFactor = frameZoomFactor;

    // No profile hint: the engine needs a compatibility context.
    const GLContextAttrs attrs = getGLContextAttrs();
    // Hints apply to the next glfwCreateWindow, so they must all be set before it; the window is
    // fixed-size.
    glfwWindowHint(GLFW_RESIZABLE, GLFW_FALSE);
    glfwWindowHint(GLFW_RED_BITS, attrs.redBits);
    glfwWindowHint(GLFW_GREEN_BITS, attrs.greenBits);
    glfwWindowHint(GLFW_BLUE_BITS, attrs.blueBits);
    glfwWindowHint(GLFW_ALPHA_BITS, attrs.alphaBits);
    glfwWindowHint(GLFW_DEPTH_BITS, attrs.depthBits);
    glfwWindowHint(GLFW_STENCIL_BITS, attrs.stencilBits);
    if (antialiasingSamples != 0)
        glfwWindowHint(GLFW_SAMPLES, antialiasingSamples);

    // The window is the frame scaled by the zoom and truncated: 480x320 at zoom 1.5 asks for
    // 720x480.
    const int neededWidth = static_cast<int>(rect.size.width * _frameZoomFactor);
    const int neededHeight = static_cast<int>(rect.size.height * _frameZoomFactor);
    _mainWindow = glfwCreateWindow(neededWidth, neededHeight, _viewName.c_str(), _monitor, nullptr);
    if (!_mainWindow) {
        std::string message = "Can't create window";
        // _glfwError holds the last message onError formatted, if the failure reported one.
        if (!_glfwError.empty()) {
            message += "\nMore info: \n";
            message += _glfwError;
        }
        messageBox(message, "Error launch application");
        return false;
    }

    // The window manager may not give the size asked for.
    int realWidth = 0;
    int realHeight = 0;
    glfwGetWindowSize(_mainWindow, &realWidth, &realHeight);
    // Back to frame units: a granted width of 700 at zoom 1.5 gives a frame width of 466.7.
    if (realWidth != neededWidth)
        rect.size.width = static_cast<float>(realWidth) / _frameZoomFactor;
    if (realHeight != neededHeight)
        rect.size.height = static_cast<float>(realHeight) / _frameZoomFactor;

    // The context must be current before the glGetString below and before GLEW loads entry points.
    glfwMakeContextCurrent(_mainWindow);

    glfwSetMouseButtonCallback(_mainWindow, onGLFWMouseButton);
    glfwSetCursorPosCallback(_mainWindow, onGLFWCursorPos);
    glfwSetScrollCallback(_mainWindow, onGLFWScroll);
    glfwSetCharCallback(_mainWindow, onGLFWChar);
    glfwSetKeyCallback(_mainWindow, onGLFWKey);
    glfwSetWindowPosCallback(_mainWindow, onGLFWWindowPos);
    glfwSetFramebufferSizeCallback(_mainWindow, onGLFWFramebufferSize);
    glfwSetWindowSizeCallback(_mainWindow, onGLFWWindowSize);
    glfwSetWindowIconifyCallback(_mainWindow, onGLFWWindowIconify);

    // Runs after the callbacks are set and the context exists, so updateFrameSize can query the
    // window and size it to the frame.
    setFrameSize(rect.size.width, rect.size.height);

    const GLubyte* versionText = glcall::getString(GL_VERSION);
    const char* glVersion = versionText ? reinterpret_cast<const char*>(versionText) : "";
    // atof reads the leading number of the version text, so "2.1 ..." gives 2.1, and an absent
    // version string reads as 0 and fails the check.
    if (utils::atof(glVersion) < 1.5) {
        char complaint[256];
        std::snprintf(complaint, sizeof complaint,
                      "OpenGL 1.5 or higher is required (your version is %s). Please upgrade the driver of your "
                      "video card.",
                      glVersion);
        messageBox(complaint, "OpenGL version too old");
        return false;
    }

    initGlew();

    // Lets vertex shaders set the size of the points they draw.
    glcall::enable(GL_VERTEX_PROGRAM_POINT_SIZE);
    return true;
}

bool GLViewImpl::initGlew()
{
    // Without it GLEW leaves entry points of a compatibility context unloaded.
    glewExperimental = GL_TRUE;
    const GLenum error = glewInit();
    if (error != GLEW_OK) {
        messageBox(reinterpret_cast<const char*>(glewGetErrorString(error)), "OpenGL error");
        return false;
    }

    // GLEW's own extension flags all read true after glewExperimental; ask the driver.
    if (glfwExtensionSupported("GL_ARB_vertex_shader") && glfwExtensionSupported("GL_ARB_fragment_shader"))
        log("Ready for GLSL");
    else
        log("Not totally ready :(");

    // Like the shader check above, this only logs and never fails initialisation.
    if (glewIsSupported("GL_VERSION_2_0"))
        log("Ready for OpenGL 2.0");
    else
        log("OpenGL 2.0 not supported");

    if (!bindFramebufferEntryPoints()) {
        messageBox("No OpenGL framebuffer support. Please upgrade the driver of your video card.", "OpenGL error");
        return false;
    }
    return true;
}

bool GLViewImpl::bindFramebufferEntryPoints()
{
    const GLubyte* extensionText = glcall::getString(GL_EXTENSIONS);
    const char* extensions = extensionText ? reinterpret_cast<const char*>(extensionText) : "";

    // When GLEW has already loaded the core frame-buffer functions nothing more is needed; the
    // extension string matters only for the fallbacks.
    if (glGenFramebuffers)
        return true;

    log("OpenGL: glGenFramebuffers is nullptr, try to detect an extension");
    // The ARB extension uses the core names with no suffix and is checked before EXT, whose
    // functions carry the EXT suffix.
    if (std::strstr(extensions, "ARB_framebuffer_object")) {
        log("OpenGL: ARB_framebuffer_object is supported");
        loadFramebufferEntryPoints("");
    } else if (std::strstr(extensions, "EXT_framebuffer_object")) {
        log("OpenGL: EXT_framebuffer_object is supported");
        loadFramebufferEntryPoints("EXT");
    } else {
        log("OpenGL: No framebuffers extension is supported");
        log("OpenGL: Any call to Fbo will crash!");
        return false;
    }
    return true;
}

// The view

void GLViewImpl::end()
{
    // Clearing _mainWindow turns swapBuffers, setCursorVisible and the other window calls into
    // no-ops and makes windowShouldClose answer true; the window itself lives until glfwTerminate
    // in the destructor.
    if (_mainWindow) {
        glfwSetWindowShouldClose(_mainWindow, GLFW_TRUE);
        _mainWindow = nullptr;
    }
    release();
}

bool GLViewImpl::isOpenGLReady()
{
    return _mainWindow != nullptr;
}

void GLViewImpl::swapBuffers()
{
    if (_mainWindow)
        glfwSwapBuffers(_mainWindow);
}

void GLViewImpl::setSwapInterval(int interval)
{
    if (_mainWindow)
        glfwSwapInterval(interval);
}

void GLViewImpl::setIMEKeyboardState(bool)
{
}

bool GLViewImpl::windowShouldClose()
{
    return _mainWindow ? glfwWindowShouldClose(_mainWindow) != 0 : true;
}

void GLViewImpl::pollEvents()
{
    glfwPollEvents();
}

void GLViewImpl::setFrameSize(float width, float height)
{
    // The base sets the frame and design size; the window is then resized to match.
    GLView::setFrameSize(width, height);
    updateFrameSize();
}

void GLViewImpl::setFrameZoomFactor(float zoomFactor)
{
    // Changes smaller than FLT_EPSILON are ignored, so setting the same factor again does not
    // resize the window.
    if (std::fabs(_frameZoomFactor - zoomFactor) < FLT_EPSILON)
        return;
    _frameZoomFactor = zoomFactor;
    updateFrameSize();
}

float GLViewImpl::getFrameZoomFactor() const
{
    return _frameZoomFactor;
}

void GLViewImpl::updateFrameSize()
{
    // There is nothing to size before the window exists or before a positive frame size is set.
    if (!(_screenSize.width > 0 && _screenSize.height > 0) || !_mainWindow)
        return;

    int width = 0;
    int height = 0;
    glfwGetWindowSize(_mainWindow, &width, &height);
    int frameBufferWidth = 0;
    int frameBufferHeight = 0;
    glfwGetFramebufferSize(_mainWindow, &frameBufferWidth, &frameBufferHeight);

    const float zoom = _frameZoomFactor;
    // A frame buffer exactly twice the window size marks a high-density monitor. With retina
    // disabled the factor is 2 and the window stays at the frame size: 480x320 at zoom 1 gives a
    // 480x320 window over a 960x640 buffer. With retina enabled the factor is 1 and the window
    // halves to 240x160.
    if (frameBufferWidth == 2 * width && frameBufferHeight == 2 * height) {
        _retinaFactor = _isRetinaEnabled ? 1 : 2;
        glfwSetWindowSize(_mainWindow, static_cast<int>(_screenSize.width / 2 * _retinaFactor * zoom),
                          static_cast<int>(_screenSize.height / 2 * _retinaFactor * zoom));
        _isInRetinaMonitor = true;
    } else {
        // Leaving such a monitor resets the factor to 1, so the window becomes the frame times the
        // zoom.
        if (_isInRetinaMonitor)
            _retinaFactor = 1;
        glfwSetWindowSize(_mainWindow, static_cast<int>(_retinaFactor * _screenSize.width * zoom),
                          static_cast<int>(_retinaFactor * _screenSize.height * zoom));
        _isInRetinaMonitor = false;
    }
}

void GLViewImpl::setCursorVisible(bool visible)
{
    if (_mainWindow)
        glfwSetInputMode(_mainWindow, GLFW_CURSOR, visible ? GLFW_CURSOR_NORMAL : GLFW_CURSOR_HIDDEN);
}

int GLViewImpl::getRetinaFactor() const
{
    return _retinaFactor;
}

void GLViewImpl::setViewPortInPoints(float x, float y, float width, float height)
{
    // The frame buffer is larger than the frame by the retina factor and the zoom.
    const float factor = static_cast<float>(_retinaFactor) * _frameZoomFactor;
    // With retina factor 2, zoom 1, scale 1 and origin 0, the rectangle (10, 10, 100, 50) becomes
    // (20, 20, 200, 100) in frame-buffer pixels.
    Camera::setDefaultViewport(Rect(x * _scaleX * factor + _viewPortRect.origin.x * factor,
                                    y * _scaleY * factor + _viewPortRect.origin.y * factor,
                                    width * _scaleX * factor, height * _scaleY * factor));
}

void GLViewImpl::setScissorInPoints(float x, float y, float width, float height)
{
    const float rz = _retinaFactor * _frameZoomFactor;
    // The same conversion as setViewPortInPoints, applied to the GL scissor box and truncated
    // toward zero.
    glcall::scissor(static_cast<GLint>(x * _scaleX * rz + _viewPortRect.origin.x * rz),
                    static_cast<GLint>(y * _scaleY * rz + _viewPortRect.origin.y * rz),
                    static_cast<GLsizei>(width * _scaleX * rz), static_cast<GLsizei>(height * _scaleY * rz));
}

Rect GLViewImpl::getScissorRect() const
{
    GLfloat box[4] = {};
    glcall::getFloatv(GL_SCISSOR_BOX, box);
    const float rz = _retinaFactor * _frameZoomFactor;
    // Undoes setScissorInPoints: subtract the scaled origin, then divide by the scale times retina
    // factor and zoom.
    return Rect((box[0] - _viewPortRect.origin.x * rz) / (_scaleX * rz),
                (box[1] - _viewPortRect.origin.y * rz) / (_scaleY * rz), box[2] / (_scaleX * rz),
                box[3] / (_scaleY * rz));
}

bool GLViewImpl::isIconified() const
{
    return _mainWindow && glfwGetWindowAttrib(_mainWindow, GLFW_ICONIFIED) != 0;
}

void GLViewImpl::restore()
{
    if (_mainWindow)
        glfwRestoreWindow(_mainWindow);
}

void GLViewImpl::setViewName(const std::string& viewName)
{
    GLView::setViewName(viewName);
    // Before the window exists only the stored name changes, and initWithRect later uses it as the
    // title.
    if (_mainWindow)
        glfwSetWindowTitle(_mainWindow, _viewName.c_str());
}

// Input

void GLViewImpl::onError(int errorID, const char* errorDesc)
{
    // Formats into a fixed buffer, so snprintf truncates long descriptions, and each error
    // replaces the previous one.
    char text[1024];
    std::snprintf(text, sizeof text, "GLFWError #%d Happen, %s", errorID, errorDesc ? errorDesc : "");
    _glfwError = text;
}

float GLViewImpl::cursorX() const
{
    // Design x from the stored cursor: subtract the viewport origin, then divide by the scale.
    return (_mouseX - _viewPortRect.origin.x) / _scaleX;
}

// Flips y from a top-left window origin to a bottom-up one: with viewport (0, 0, 960, 640) and
// scale 2, a cursor at y 40 gives (640 - 40) / 2 = 300.
float GLViewImpl::cursorY() const
{
    // With no design policy the viewport is all zero, so this is the
    // negated window y; the game's main screen undoes it.
    return (_viewPortRect.origin.y + _viewPortRect.size.height - _mouseY) / _scaleY;
}

void GLViewImpl::onMouseButton(int button, int action, int)
{
    // Buttons outside 0 to 31 do not fit the bit set and are not tracked.
    if (button >= 0 && button < 32) {
        if (action == GLFW_PRESS)
            _mouseButtonsDown |= 1u << button;
        else if (action == GLFW_RELEASE)
            _mouseButtonsDown &= ~(1u << button);
    }

    // The left button acts as a single touch with platform id 0, fed raw cursor pixels that the
    // touch handlers convert.
    if (button == GLFW_MOUSE_BUTTON_LEFT) {
        intptr_t id = 0;
        if (action == GLFW_PRESS) {
            // _captured is set on every left press, even outside the viewport; the matching
            // release then ends id 0, which the handler skips when no touch began.
            _captured = true;
            // A zero viewport means no design resolution has been applied, so a press anywhere
            // begins a touch.
            if (_viewPortRect.equals(Rect::ZERO) || _viewPortRect.containsPoint(Vec2(_mouseX, _mouseY)))
                handleTouchesBegin(1, &id, &_mouseX, &_mouseY);
        } else if (action == GLFW_RELEASE && _captured) {
            _captured = false;
            handleTouchesEnd(1, &id, &_mouseX, &_mouseY);
        }
    }

    // Only press and release become mouse-down and mouse-up events.
    if (action != GLFW_PRESS && action != GLFW_RELEASE)
        return;
    EventMouse event(action == GLFW_PRESS ? EventMouse::MouseEventType::MOUSE_DOWN
                                          : EventMouse::MouseEventType::MOUSE_UP);
    event.setCursorPosition(cursorX(), cursorY());
    event.setMouseButton(button);
    dispatchToDirector(&event);
}

void GLViewImpl::onCursorMove(double x, double y)
{
    // Dividing by the zoom brings window units to frame units. On a high-density monitor with
    // retina enabled the window is half the frame, so the position is doubled to match the
    // viewport rectangle's units.
    _mouseX = static_cast<float>(x / getFrameZoomFactor());
    _mouseY = static_cast<float>(y / getFrameZoomFactor());
    if (_isInRetinaMonitor && _retinaFactor == 1) {
        _mouseX *= 2;
        _mouseY *= 2;
    }

    // Moves become touch moves only between a left press and its release.
    if (_captured) {
        intptr_t id = 0;
        handleTouchesMove(1, &id, &_mouseX, &_mouseY);
    }

    // Reports at most one held button, checked in the order left, right, middle; with none held
    // the button is left unset.
    EventMouse event(EventMouse::MouseEventType::MOUSE_MOVE);
    event.setCursorPosition(cursorX(), cursorY());
    // The buttons as reported to onMouseButton: the same state the window
    // library answers, and injected input sees it too.
    if (_mouseButtonsDown & (1u << GLFW_MOUSE_BUTTON_LEFT))
        event.setMouseButton(EventMouse::BUTTON_LEFT);
    else if (_mouseButtonsDown & (1u << GLFW_MOUSE_BUTTON_RIGHT))
        event.setMouseButton(EventMouse::BUTTON_RIGHT);
    else if (_mouseButtonsDown & (1u << GLFW_MOUSE_BUTTON_MIDDLE))
        event.setMouseButton(EventMouse::BUTTON_MIDDLE);
    dispatchToDirector(&event);
}

void GLViewImpl::onScroll(double x, double y)
{
    EventMouse event(EventMouse::MouseEventType::MOUSE_SCROLL);
    // One wheel step away from the user arrives as +1 and leaves as -1.
    event.setScrollData(static_cast<float>(x), -static_cast<float>(y));
    event.setCursorPosition(cursorX(), cursorY());
    dispatchToDirector(&event);
}

void GLViewImpl::onKey(int key, int, int action, int)
{
    // Holding a key gives one press and one release; repeats only edit text.
    if (action != GLFW_REPEAT) {
        EventKeyboard event(lookUpKey(key), action == GLFW_PRESS);
        dispatchToDirector(&event);
    }

    // Presses and repeats of the editing keys go on to the text input dispatcher, so holding
    // backspace deletes one character per repeat.
    if (action == GLFW_RELEASE)
        return;
    const KeyCode keyCode = lookUpKey(key);
    switch (keyCode) {
    case KeyCode::KEY_ESCAPE:
    case KeyCode::KEY_HOME:
    case KeyCode::KEY_DELETE:
    case KeyCode::KEY_END:
    case KeyCode::KEY_LEFT_ARROW:
    case KeyCode::KEY_RIGHT_ARROW:
    case KeyCode::KEY_KP_HOME:
    case KeyCode::KEY_KP_DELETE:
        IMEDispatcher::sharedDispatcher()->dispatchControlKey(keyCode);
        break;
    case KeyCode::KEY_BACKSPACE:
        IMEDispatcher::sharedDispatcher()->dispatchDeleteBackward();
        break;
    default:
        break;
    }
}

void GLViewImpl::onChar(unsigned int character)
{
    // One UTF-16 unit: characters beyond the first plane are cut, and a
    // lone surrogate converts to nothing.
    const char16_t unit = static_cast<char16_t>(character & 0xFFFF);
    // A zero unit, which also comes from any code point whose low 16 bits are zero, inserts
    // nothing.
    if (unit == 0)
        return;
    std::string utf8;
    StringUtils::UTF16ToUTF8(std::u16string(1, unit), utf8);
    if (!utf8.empty())
        IMEDispatcher::sharedDispatcher()->dispatchInsertText(utf8.c_str(), utf8.size());
}

void GLViewImpl::onWindowPos(int, int)
{
    // A moved window needs the director's viewport applied again.
    applyDirectorViewport();
}

void GLViewImpl::onFramebufferSize(int width, int height)
{
    const float zoom = _frameZoomFactor;
    // The frame size over the new buffer size, times retina factor and zoom. 480 over 960 with
    // factor 1 and zoom 1 gives 0.5: the window is now on a denser monitor. 480 over 480 with
    // factor 2 gives 2: the window is back on a normal one.
    const float factorX = _screenSize.width / static_cast<float>(width) * _retinaFactor * zoom;
    const float factorY = _screenSize.height / static_cast<float>(height) * _retinaFactor * zoom;

    // Any other ratio leaves the retina state and the window size unchanged.
    if (nearlyEqual(factorX, 0.5f) && nearlyEqual(factorY, 0.5f)) {
        _isInRetinaMonitor = true;
        _retinaFactor = _isRetinaEnabled ? 1 : 2;
        if (_mainWindow) {
            glfwSetWindowSize(_mainWindow, static_cast<int>(_screenSize.width * 0.5f * _retinaFactor * zoom),
                              static_cast<int>(_screenSize.height * 0.5f * _retinaFactor * zoom));
        }
    } else if (nearlyEqual(factorX, 2.0f) && nearlyEqual(factorY, 2.0f)) {
        _isInRetinaMonitor = false;
        _retinaFactor = 1;
        if (_mainWindow) {
            glfwSetWindowSize(_mainWindow, static_cast<int>(zoom * _screenSize.width),
                              static_cast<int>(zoom * _screenSize.height));
        }
    }
}

void GLViewImpl::onWindowSize(int, int)
{
    // Without a design policy there is nothing to recompute.
    if (_resolutionPolicy == ResolutionPolicy::UNKNOWN)
        return;
    updateDesignResolutionSize();
    applyDirectorViewport();
}

void GLViewImpl::onWindowIconify(int iconified)
{
    // Minimising sends the application to the background and restoring brings it back; without an
    // application the change is ignored.
    Application* application = Application::getInstance();
    if (!application)
        return;
    if (iconified == GLFW_TRUE)
        application->applicationDidEnterBackground();
    else
        application->applicationWillEnterForeground();
}

// Process-wide helpers

int getTimeOfDay(TimeOfDay* time)
{
    // A null destination returns 0 without writing anything.
    if (!time)
        return 0;
    // When the clock reads 2.5 seconds' worth of ticks, seconds is 2 and microseconds is 2500000 -
    // 2000000 = 500000.
    const int64_t counter = Clock::now();
    const int64_t frequency = Clock::kTicksPerSecond;
    time->seconds = static_cast<int32_t>(counter / frequency);
    time->microseconds = static_cast<int32_t>(static_cast<double>(counter) * 1000000.0 / static_cast<double>(frequency)
                                              - static_cast<double>(time->seconds) * 1000000.0);
    return 0;
}

void PlaceWindowOnMonitor(int x, int y)
{
    GLViewImpl* view = directorsWindowView();
    if (!view || !view->getWindow())
        return;

    // The set removes duplicates, such as the primary monitor appearing again in the full list.
    std::set<GLFWmonitor*> monitors;
    if (GLFWmonitor* primary = glfwGetPrimaryMonitor())
        monitors.insert(primary);
    int count = 0;
    GLFWmonitor** all = glfwGetMonitors(&count);
    for (int i = 0; all && i < count; ++i) {
        if (all[i])
            monitors.insert(all[i]);
    }

    const float px = static_cast<float>(x);
    const float py = static_cast<float>(y);
    for (GLFWmonitor* monitor : monitors) {
        const GLFWvidmode* mode = glfwGetVideoMode(monitor);
        if (!mode)
            continue;
        int mx = 0;
        int my = 0;
        glfwGetMonitorPos(monitor, &mx, &my);
        const float left = static_cast<float>(mx);
        const float top = static_cast<float>(my);
        // The edges are inclusive; a point on no monitor leaves the window where it is.
        if (px >= left && px <= left + static_cast<float>(mode->width) && py >= top
            && py <= top + static_cast<float>(mode->height)) {
            glfwSetWindowPos(view->getWindow(), x, y);
            return;
        }
    }
}

const char* GetClipboardString()
{
    GLViewImpl* view = directorsWindowView();
    if (!view || !view->getWindow())
        return nullptr;
    // Null when there is no window to ask.
    return glfwGetClipboardString(view->getWindow());
}

void SetClipboardString(const char* text)
{
    GLViewImpl* view = directorsWindowView();
    // A null text is ignored.
    if (!view || !view->getWindow() || !text)
        return;
    glfwSetClipboardString(view->getWindow(), text);
}

} // namespace engine
