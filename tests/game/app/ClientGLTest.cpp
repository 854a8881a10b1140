#include "tests/support/GLTestContext.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>

// Last: its macros (None, Success, ...) clash with other headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Generous: only a hung client runs into it.
constexpr auto kDeadline = std::chrono::seconds(60);
constexpr auto kPollStep = std::chrono::milliseconds(20);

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
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        if (engine::testing::GLTestContext::required())
            FAIL() << "no display";
        GTEST_SKIP() << "no display";
    }

    std::string program = KORVANT_CLIENT_PATH;
    char* argv[] = {program.data(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ), 0);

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
