/*
 * Tests the GLFW window view through a director fixture that opens a real window with a GL
 * context. Input tests call the view's GLFW callbacks directly (onKey, onChar, onCursorMove,
 * onMouseButton, onScroll). They record what keyboard, mouse and touch listeners or an attached
 * text receiver get, as strings in a journal, and compare whole sequences, so order matters. Other
 * tests cover the window and context setup, scissor scaling, cursor and clipboard, iconify
 * notices, ending the view and failing creation without a display.
 */
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Configuration.h"
#include "engine/base/Director.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/EventListenerKeyboard.h"
#include "engine/base/EventListenerMouse.h"
#include "engine/base/EventListenerTouchOneByOne.h"
#include "engine/base/IMEDelegate.h"
#include "engine/base/PoolManager.h"
#include "engine/base/Touch.h"
#include "engine/platform/Application.h"
#include "engine/platform/GLCall.h"
#include "engine/platform/GLViewImpl.h"
#include "engine/platform/MessageBox.h"
#include "tests/support/DirectorGLFixture.h"
#include "tests/support/GLTestContext.h"
#include "tests/support/X11WindowTitle.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace engine;
using engine::testing::DirectorGLFixture;

namespace {

using Journal = std::vector<std::string>;
using KeyCode = EventKeyboard::KeyCode;

// Truncates both coordinates to int and appends " b" with the button, or with the touch ID.
std::string format(const char* what, float x, float y, int button)
{
    return std::string(what) + " " + std::to_string(static_cast<int>(x)) + "," + std::to_string(static_cast<int>(y))
        + " b" + std::to_string(button);
}

// Writes every mouse event and every touch (claimed) into the journal.
void listenToMouseAndTouches(Journal* journal)
{
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    EventListenerMouse* mouse = EventListenerMouse::create();
    // Builds a mouse callback that logs the given word with the cursor position and button.
    auto note = [journal](const char* what) {
        return [journal, what](EventMouse* event) {
            journal->push_back(format(what, event->getCursorX(), event->getCursorY(), event->getMouseButton()));
        };
    };
    mouse->onMouseDown = note("down");
    mouse->onMouseUp = note("up");
    mouse->onMouseMove = note("move");
    // Scroll entries log only the two step values, with no position.
    mouse->onMouseScroll = [journal](EventMouse* event) {
        journal->push_back("scroll " + std::to_string(static_cast<int>(event->getScrollX())) + ","
                           + std::to_string(static_cast<int>(event->getScrollY())));
    };
    dispatcher->addEventListenerWithFixedPriority(mouse, 2);

    EventListenerTouchOneByOne* touches = EventListenerTouchOneByOne::create();
    auto touchNote = [journal](const char* what) {
        return [journal, what](Touch* touch, Event*) {
            const Vec2 point = touch->getLocationInView();
            journal->push_back(format(what, point.x, point.y, touch->getID()));
        };
    };
    // Returning true claims the touch, which is what the later moved and ended entries depend on.
    touches->onTouchBegan = [journal](Touch* touch, Event*) {
        const Vec2 point = touch->getLocationInView();
        journal->push_back(format("began", point.x, point.y, touch->getID()));
        return true;
    };
    touches->onTouchMoved = touchNote("moved");
    touches->onTouchEnded = touchNote("ended");
    dispatcher->addEventListenerWithFixedPriority(touches, 1);
}

// A text receiver that always attaches and writes what it gets.
class Receiver : public IMEDelegate {
public:
    bool canAttachWithIME() override { return true; }
    bool canDetachWithIME() override { return true; }
    // Appends exactly length bytes, so no terminator is needed.
    void insertText(const char* text, size_t length) override { inserted.append(text, length); }
    void deleteBackward() override { ++deletes; }
    void controlKey(EventKeyboard::KeyCode keyCode) override { controlKeys.push_back(static_cast<int>(keyCode)); }

    std::string inserted;
    int deletes = 0;
    std::vector<int> controlKeys;
};

// Records the background and foreground notices; IconifyingTellsTheApplication relies on the view
// reaching this object once it is constructed.
class BackgroundApplication : public Application {
public:
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override { journal.push_back("background"); }
    void applicationWillEnterForeground() override { journal.push_back("foreground"); }
    Journal journal;
};

} // namespace

TEST(GLViewImpl, OpensAWindowWithACompatibilityContextAndFillsTheConfiguration)
{
    DirectorGLFixture fixture(64, 48);
    KORVANT_REQUIRE_GL_CONTEXT(fixture);
    GLViewImpl* view = fixture.view();
    ASSERT_NE(view->getWindow(), nullptr);
    EXPECT_TRUE(view->isOpenGLReady());
    EXPECT_FALSE(view->windowShouldClose());
    EXPECT_EQ(view->getViewName(), "test");
    // With a 64 by 48 window, the frame and the director's window size agree.
    EXPECT_EQ(view->getFrameSize(), Size(64.0f, 48.0f));
    EXPECT_EQ(Director::getInstance()->getWinSize(), Size(64.0f, 48.0f));
    EXPECT_TRUE(Director::getInstance()->getEventDispatcher()->isEnabled());
    EXPECT_FALSE(Configuration::getInstance()->getValue("gl.version").asString().empty());

    // The context is not a core profile.
    EXPECT_NE(glfwGetWindowAttrib(view->getWindow(), GLFW_OPENGL_PROFILE), GLFW_OPENGL_CORE_PROFILE);
    GLint depthBits = 0;
    GLint stencilBits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
    // The fixture's window has a 24-bit depth buffer and an 8-bit stencil buffer.
    EXPECT_EQ(depthBits, 24);
    EXPECT_EQ(stencilBits, 8);
    // The GL entry points have been loaded.
    EXPECT_NE(glCreateShader, nullptr);
    EXPECT_NE(glGenFramebuffers, nullptr);
}

TEST(GLViewImpl, ClearToRedReadsBackRed)
{
    DirectorGLFixture fixture;
    KORVANT_REQUIRE_GL_CONTEXT(fixture);
    glcall::clearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glcall::clear(GL_COLOR_BUFFER_BIT);
    EXPECT_EQ(fixture.readPixel(10, 10), (std::vector<uint8_t>{255, 0, 0, 255}));
}

TEST(GLViewImpl, EnterGivesOnePressAndOneReleaseWhateverTheRepeats)
{
    DirectorGLFixture fixture;
    KORVANT_REQUIRE_GL_CONTEXT(fixture);
    Journal journal;
    EventListenerKeyboard* listener = EventListenerKeyboard::create();
    listener->onKeyPressed = [&](KeyCode code, Event*) {
        journal.push_back("pressed " + std::to_string(static_cast<int>(code)));
    };
    listener->onKeyReleased = [&](KeyCode code, Event*) {
        journal.push_back("released " + std::to_string(static_cast<int>(code)));
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);

    GLViewImpl* view = fixture.view();
    view->onKey(GLFW_KEY_ENTER, 0, GLFW_PRESS, 0);
    view->onKey(GLFW_KEY_ENTER, 0, GLFW_REPEAT, 0);
    view->onKey(GLFW_KEY_ENTER, 0, GLFW_REPEAT, 0);
    view->onKey(GLFW_KEY_ENTER, 0, GLFW_RELEASE, 0);
    // Repeats are dropped, so there is one press and one release. 164 is the code
    // KeysMapOntoTheEngineCodes gives Enter.
    EXPECT_EQ(journal, (Journal{"pressed 164", "released 164"}));
}

TEST(GLViewImpl, KeysMapOntoTheEngineCodes)
{
    DirectorGLFixture fixture;
    KORVANT_REQUIRE_GL_CONTEXT(fixture);
    std::vector<int> codes;
    EventListenerKeyboard* listener = EventListenerKeyboard::create();
    listener->onKeyPressed = [&](KeyCode code, Event*) { codes.push_back(static_cast<int>(code)); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);

    // Key-to-code pairs. Keypad 5 and 5 share 81, while MENU, F13, UNKNOWN and 9999 (outside
    // GLFW's key range) all give 0.
    const std::vector<std::pair<int, int>> cases = {
        {GLFW_KEY_ENTER, 164},    {GLFW_KEY_KP_ENTER, 35},  {GLFW_KEY_5, 81},         {GLFW_KEY_KP_5, 81},
        {GLFW_KEY_MENU, 0},       {GLFW_KEY_A, 124},        {GLFW_KEY_Z, 149},        {GLFW_KEY_F1, 47},
        {GLFW_KEY_F12, 58},       {GLFW_KEY_F13, 0},        {GLFW_KEY_KP_DECIMAL, 74}, {GLFW_KEY_KP_ADD, 31},
        {GLFW_KEY_KP_DIVIDE, 34}, {GLFW_KEY_RIGHT_SUPER, 19}, {GLFW_KEY_WORLD_1, 123}, {GLFW_KEY_PRINT_SCREEN, 3},
        {GLFW_KEY_ESCAPE, 6},     {GLFW_KEY_BACKSPACE, 7},  {GLFW_KEY_UP, 28},        {GLFW_KEY_UNKNOWN, 0},
        {9999, 0},
    };
    for (const auto& [key, code] : cases) {
        codes.clear();
        fixture.view()->onKey(key, 0, GLFW_PRESS, 0);
        // Each press must give exactly one code.
        EXPECT_EQ(codes, (std::vector<int>{code})) << "GLFW key " << key;
    }
    EXPECT_EQ(GLViewImpl::keyCodeMap.count(9999), 1u);
}

TEST(GLViewImpl, HeldBackspaceAndEditingKeysReachTheAttachedReceiver)
{
    DirectorGLFixture fixture;
    KORVANT_REQUIRE_GL_CONTEXT(fixture);
    GLViewImpl* view = fixture.view();

    // Nothing attached: nothing happens.
    view->onKey(GLFW_KEY_BACKSPACE, 0, GLFW_PRESS, 0);
    view->onChar(0x41);

    Receiver receiver;
    // Attaching succeeds because canAttachWithIME returns true.
    ASSERT_TRUE(receiver.attachWithIME());
    view->onKey(GLFW_KEY_BACKSPACE, 0, GLFW_PRESS, 0);
    view->onKey(GLFW_KEY_BACKSPACE, 0, GLFW_REPEAT, 0);
    view->onKey(GLFW_KEY_BACKSPACE, 0, GLFW_REPEAT, 0);
    view->onKey(GLFW_KEY_BACKSPACE, 0, GLFW_RELEASE, 0);
    // Unlike Enter, repeats reach the receiver: one press and two repeats make 3 deletes, and the
    // release makes none.
    EXPECT_EQ(receiver.deletes, 3);

    for (int key : {GLFW_KEY_ESCAPE, GLFW_KEY_HOME, GLFW_KEY_DELETE, GLFW_KEY_END, GLFW_KEY_LEFT, GLFW_KEY_RIGHT,
                    GLFW_KEY_UP, GLFW_KEY_A})
        view->onKey(key, 0, GLFW_PRESS, 0);
    view->onKey(GLFW_KEY_LEFT, 0, GLFW_REPEAT, 0);
    view->onKey(GLFW_KEY_LEFT, 0, GLFW_RELEASE, 0);
    // The 8 presses give 6 codes, because UP and A give none; the LEFT repeat adds a second 26,
    // and the release adds nothing.
    EXPECT_EQ(receiver.controlKeys, (std::vector<int>{6, 21, 23, 24, 26, 27, 26}));
    // Pressing A inserts no text, since text arrives only through onChar.
    EXPECT_TRUE(receiver.inserted.empty());
}

TEST(GLViewImpl, TypedCharactersAreInsertedAsUtf8)
{
    DirectorGLFixture fixture;
    KORVANT_REQUIRE_GL_CONTEXT(fixture);
    Receiver receiver;
    ASSERT_TRUE(receiver.attachWithIME());
    GLViewImpl* view = fixture.view();

    view->onChar(0x00E9);
    // U+00E9 becomes the two bytes C3 A9.
    EXPECT_EQ(receiver.inserted, "\xC3\xA9");

    const std::vector<std::pair<unsigned int, std::string>> cases = {
        {0x0041, "A"},
        {0x0416, "\xD0\x96"},
        {0x1F600, "\xEF\x98\x80"}, // cut to its low 16 bits
        {0xD800, ""},              // a lone surrogate
        {0xDFFF, ""},
        {0x0000, ""},
    };
    for (const auto& [character, expected] : cases) {
        receiver.inserted.clear();
        view->onChar(character);
        EXPECT_EQ(receiver.inserted, expected) << std::hex << character;
    }
}

TEST(GLViewImpl, LeftDragIsTouchZeroAndMouseEventsCarryTheNegatedY)
{
    DirectorGLFixture fixture;
    KORVANT_REQUIRE_GL_CONTEXT(fixture);
    Journal journal;
    listenToMouseAndTouches(&journal);
    GLViewImpl* view = fixture.view();

    view->onCursorMove(10, 20);
    view->onMouseButton(GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, 0);
    view->onCursorMove(15, 25);
    view->onMouseButton(GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE, 0);
    view->onCursorMove(16, 26);

    // Before a press, mouse moves carry button -1. The left press starts touch 0, and the touch
    // entry comes before the mouse entry each time. Mouse events negate y, while touch locations
    // keep it.
    EXPECT_EQ(journal, (Journal{
                           "move 10,-20 b-1",
                           "began 10,20 b0",
                           "down 10,-20 b0",
                           "moved 15,25 b0",
                           "move 15,-25 b0",
                           "ended 15,25 b0",
                           "up 15,-25 b0",
                           "move 16,-26 b-1",
                       }));
}

TEST(GLViewImpl, RightPressIsAMouseEventOnlyAndWheelStepsAreNegated)
{
    DirectorGLFixture fixture;
    KORVANT_REQUIRE_GL_CONTEXT(fixture);
    Journal journal;
    listenToMouseAndTouches(&journal);
    GLViewImpl* view = fixture.view();

    view->onCursorMove(5, 6);
    // Drops the initial move entry so only the button and wheel entries are compared.
    journal.clear();
    view->onMouseButton(GLFW_MOUSE_BUTTON_RIGHT, GLFW_PRESS, 0);
    view->onMouseButton(GLFW_MOUSE_BUTTON_RIGHT, GLFW_REPEAT, 0);
    view->onScroll(0, 1);
    view->onMouseButton(GLFW_MOUSE_BUTTON_RIGHT, GLFW_RELEASE, 0);
    // The right button makes no touch, the repeat is ignored, and the wheel's y step of 1 arrives
    // as -1.
    EXPECT_EQ(journal, (Journal{"down 5,-6 b1", "scroll 0,-1", "up 5,-6 b1"}));
}

TEST(GLViewImpl, IconifyingTellsTheApplication)
{
    DirectorGLFixture fixture;
    KORVANT_REQUIRE_GL_CONTEXT(fixture);
    BackgroundApplication application;
    fixture.view()->onWindowIconify(GLFW_TRUE);
    fixture.view()->onWindowIconify(GLFW_FALSE);
    EXPECT_EQ(application.journal, (Journal{"background", "foreground"}));
    // The view is no longer iconified after the false notice.
    EXPECT_FALSE(fixture.view()->isIconified());
}

TEST(GLViewImpl, ANewViewNameRetitlesTheOpenWindow)
{
    DirectorGLFixture fixture;
    KORVANT_REQUIRE_GL_CONTEXT(fixture);
    fixture.view()->setViewName("Ann Blue Wolves");
    // The new name is read back as the X11 window title.
    EXPECT_EQ(X11WindowTitle(fixture.view()->getWindow()), "Ann Blue Wolves");
}

TEST(GLViewImpl, ScissorIsSetAndReadInDesignPoints)
{
    DirectorGLFixture fixture(64, 64);
    KORVANT_REQUIRE_GL_CONTEXT(fixture);
    GLViewImpl* view = fixture.view();
    view->setDesignResolutionSize(32, 32, ResolutionPolicy::SHOW_ALL);
    // A 64-pixel window showing a 32-point design gives a scale of 2.
    EXPECT_EQ(view->getScaleX(), 2.0f);

    view->setScissorInPoints(4.0f, 8.0f, 10.0f, 6.0f);
    GLint box[4] = {};
    glGetIntegerv(GL_SCISSOR_BOX, box);
    // Points (4, 8, 10, 6) times 2 give the pixel box (8, 16, 20, 12).
    EXPECT_EQ(box[0], 8);
    EXPECT_EQ(box[1], 16);
    EXPECT_EQ(box[2], 20);
    EXPECT_EQ(box[3], 12);
    // Reading the rect back divides by the scale again, giving the design points.
    EXPECT_TRUE(view->getScissorRect().equals(Rect(4.0f, 8.0f, 10.0f, 6.0f)));

    EXPECT_FALSE(view->isScissorEnabled());
    glEnable(GL_SCISSOR_TEST);
    // isScissorEnabled reads the live GL state.
    EXPECT_TRUE(view->isScissorEnabled());
    // The scissor test is switched off again so GL state is left as it was found.
    glDisable(GL_SCISSOR_TEST);
}

TEST(GLViewImpl, CursorVisibilityAndClipboardGoThroughTheWindow)
{
    DirectorGLFixture fixture;
    KORVANT_REQUIRE_GL_CONTEXT(fixture);
    GLFWwindow* window = fixture.view()->getWindow();
    fixture.view()->setCursorVisible(false);
    EXPECT_EQ(glfwGetInputMode(window, GLFW_CURSOR), GLFW_CURSOR_HIDDEN);
    fixture.view()->setCursorVisible(true);
    EXPECT_EQ(glfwGetInputMode(window, GLFW_CURSOR), GLFW_CURSOR_NORMAL);

    // The text round-trips, UTF-8 é included.
    SetClipboardString("Korvant \xC3\xA9");
    const char* text = GetClipboardString();
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "Korvant \xC3\xA9");
}

TEST(GLViewImpl, PlaceWindowOnMonitorMovesOnlyOntoAMonitor)
{
    DirectorGLFixture fixture;
    KORVANT_REQUIRE_GL_CONTEXT(fixture);
    GLFWwindow* window = fixture.view()->getWindow();
    int x = -1;
    int y = -1;
    glfwGetWindowPos(window, &x, &y);
    const int startX = x;
    const int startY = y;

    // 5000, 40 is assumed to lie on no monitor, so the window stays where it was.
    PlaceWindowOnMonitor(5000, 40);
    glfwGetWindowPos(window, &x, &y);
    EXPECT_EQ(x, startX);
    EXPECT_EQ(y, startY);

    PlaceWindowOnMonitor(40, 50);
    glfwGetWindowPos(window, &x, &y);
    // A point on a monitor moves the window exactly there.
    EXPECT_EQ(x, 40);
    EXPECT_EQ(y, 50);
}

TEST(GLViewImpl, EndClosesTheWindowAndDropsTheViewsReference)
{
    DirectorGLFixture fixture;
    KORVANT_REQUIRE_GL_CONTEXT(fixture);
    GLViewImpl* view = fixture.view();
    // The extra reference keeps the view alive after end releases the view's own reference.
    view->retain();
    view->end();
    EXPECT_FALSE(view->isOpenGLReady());
    EXPECT_TRUE(view->windowShouldClose());
    EXPECT_EQ(view->getWindow(), nullptr);
    // With the window gone, these calls must still return without harm.
    view->swapBuffers();
    view->setCursorVisible(false);
}

TEST(GLViewImpl, WithoutADisplayCreateFailsAndReportsTheWindowLibrarysError)
{
    const char* display = std::getenv("DISPLAY");
    const std::string savedDisplay = display ? display : "";
    unsetenv("DISPLAY");

    std::vector<std::pair<std::string, std::string>> messages;
    MessageBoxHook previous = setMessageBoxHook(
        [&](const std::string& text, const std::string& title) { messages.emplace_back(title, text); });
    GLViewImpl* view = GLViewImpl::create("no display", Rect(0, 0, 64, 64), 1.0f);
    // The hook and DISPLAY are restored before any ASSERT can return early and leave them changed.
    setMessageBoxHook(previous);
    if (display)
        setenv("DISPLAY", savedDisplay.c_str(), 1);

    EXPECT_EQ(view, nullptr);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].first, "Error launch application");
    // rfind at position 0 checks the message's prefix; the GLFW error number and text follow it.
    EXPECT_EQ(messages[0].second.rfind("Can't create window\nMore info: \nGLFWError #", 0), 0u) << messages[0].second;
}
