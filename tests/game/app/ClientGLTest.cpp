#include "tests/support/GLDriver.h"
#include "tests/support/GLTestContext.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

// Last: its macros (None, Success, ...) clash with other headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Generous: only a hung client runs into it.
constexpr auto kDeadline = std::chrono::seconds(60);
constexpr auto kPollStep = std::chrono::milliseconds(20);

// Other tests' windows come and go on the same display: a window that
// vanished between listing and reading its property is not an error here.
int ignoreXError(Display*, XErrorEvent*)
{
    return 0;
}

unsigned long windowPid(Display* display, Window window)
{
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    unsigned long pid = 0;
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data)
            == Success
        && data) {
        if (format == 32 && count == 1)
            pid = *reinterpret_cast<unsigned long*>(data);
        XFree(data);
    }
    return pid;
}

// The client's top-level window, once it is there (other GL tests may
// have windows on the same display).
Window findWindowOf(Display* display, pid_t pid)
{
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    Window found = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count && !found; ++i) {
            if (windowPid(display, children[i]) == static_cast<unsigned long>(pid))
                found = children[i];
        }
        XFree(children);
    }
    return found;
}

// The GL driver the client will load, as a context of our own loads it.
std::string driverPath()
{
    engine::testing::GLTestContext context(8, 8);
    const std::vector<std::string> paths = engine::testing::loadedGLDriverPaths();
    return paths.empty() ? std::string() : paths.front();
}

// The client's environment with the GL driver preloaded. The driver leaves a
// little behind after the client's first draw and is unloaded when the window
// closes, after which the leak checker can no longer name it to suppress its
// leaks; preloaded, it stays mapped. The sanitizer's link-order check would
// refuse a library loaded ahead of it.
std::vector<std::string> childEnvironment()
{
    std::vector<std::string> env;
    const std::string driver = driverPath();
    bool hasPreload = false;
    bool hasAsanOptions = false;
    for (char** entry = environ; *entry; ++entry) {
        std::string variable = *entry;
        if (!driver.empty() && variable.rfind("LD_PRELOAD=", 0) == 0) {
            variable = "LD_PRELOAD=" + driver + ":" + variable.substr(std::strlen("LD_PRELOAD="));
            hasPreload = true;
        } else if (!driver.empty() && variable.rfind("ASAN_OPTIONS=", 0) == 0) {
            variable += ":verify_asan_link_order=0";
            hasAsanOptions = true;
        }
        env.push_back(variable);
    }
    if (!driver.empty() && !hasPreload)
        env.push_back("LD_PRELOAD=" + driver);
    if (!driver.empty() && !hasAsanOptions)
        env.push_back("ASAN_OPTIONS=verify_asan_link_order=0");
    return env;
}

// What a window manager's close button sends.
void requestClose(Display* display, Window window)
{
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

} // namespace

TEST(Client, ClosingTheWindowEndsTheProgramWithExitCodeZero)
{
    XSetErrorHandler(ignoreXError);
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        if (engine::testing::GLTestContext::required())
            FAIL() << "no display";
        GTEST_SKIP() << "no display";
    }

    std::string program = KORVANT_CLIENT_PATH;
    char* argv[] = {program.data(), nullptr};
    std::vector<std::string> env = childEnvironment();
    std::vector<char*> envp;
    for (std::string& variable : env)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, envp.data()), 0);

    const auto deadline = Clock::now() + kDeadline;
    Window window = 0;
    int status = 0;
    bool exited = false;
    while (!window && Clock::now() < deadline) {
        if (waitpid(pid, &status, WNOHANG) == pid) {
            exited = true;
            break;
        }
        window = findWindowOf(display, pid);
        if (!window)
            std::this_thread::sleep_for(kPollStep);
    }
    ASSERT_FALSE(exited) << "the client ended before its window appeared";
    if (!window) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        XCloseDisplay(display);
        FAIL() << "the client's window did not appear";
    }

    requestClose(display, window);
    while (!exited && Clock::now() < deadline) {
        if (waitpid(pid, &status, WNOHANG) == pid)
            exited = true;
        else
            std::this_thread::sleep_for(kPollStep);
    }
    if (!exited) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    XCloseDisplay(display);

    ASSERT_TRUE(exited) << "the client did not end after the close request";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
