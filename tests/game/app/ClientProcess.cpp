/*
 * Starts a program with posix_spawn under a chosen environment, folder and output file, then
 * follows it through the X display and /proc. The usual order is start, waitForWindow,
 * requestClose and waitForExit. start records the pid. waitForWindow polls for a top-level window
 * whose _NET_WM_PID names that pid, or a given owner, and stores it for requestClose, which sends
 * the window the standard delete request. waitForExit and the destructor reap the process, and
 * _ended records a reaping so no call waits on the pid twice. The free functions scan /proc by
 * parent pid and argv[0] to find or kill the programs this process started.
 */
#include "tests/game/app/ClientProcess.h"

#include "tests/support/GLDriver.h"
#include "tests/support/GLTestContext.h"
#include "tests/support/TestTime.h"

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

// Last: its macros (None, Success, ...) clash with other headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

// POSIX leaves the declaration of environ to the program; environment() walks it to copy the
// test's own variables.
extern char** environ;

namespace game::testing {

namespace {

using Clock = std::chrono::steady_clock;
// Sleep between polls in every waiting loop here; against the unscaled 60-second deadline that is
// at most about 3000 polls.
constexpr auto kPollStep = std::chrono::milliseconds(20);

// Other tests' windows come and go on the same display: a window that
// vanished between listing and reading its property is not an error here.
int ignoreXError(Display*, XErrorEvent*)
{
    // Returning normally replaces Xlib's default handler, which ends the process; a failed request
    // then just yields no result, and windowPid answers 0.
    return 0;
}

Display* openDisplay()
{
    // The handler is process-wide, so it is set again before each connection rather than once.
    XSetErrorHandler(ignoreXError);
    return XOpenDisplay(nullptr);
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
    // Asks for at most one CARDINAL item; Xlib hands format-32 data back as an array of C longs,
    // which is why it is read as unsigned long.
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data)
            == Success
        && data) {
        // A missing property, another type or a longer value leaves pid at 0, which matches no
        // started process.
        if (format == 32 && count == 1)
            pid = *reinterpret_cast<unsigned long*>(data);
        XFree(data);
    }
    return pid;
}

// The program's top-level window, once it is there (other GL tests may
// have windows on the same display).
Window findWindowOf(Display* display, pid_t pid)
{
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    Window found = 0;
    // Only the root's direct children are examined, and the first one whose pid matches wins.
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
    // The 8x8 context exists only to make this process load the GL driver; the path list is read
    // while the context is still alive.
    engine::testing::GLTestContext context(8, 8);
    const std::vector<std::string> paths = engine::testing::loadedGLDriverPaths();
    // An empty path makes environment() leave LD_PRELOAD and ASAN_OPTIONS as they are and add
    // neither.
    return paths.empty() ? std::string() : paths.front();
}

std::string nameOf(const std::string& variable)
{
    // "XDG_DATA_HOME=/t/data" gives "XDG_DATA_HOME"; an entry without '=' is its own name, because
    // find returns npos and substr then keeps everything.
    return variable.substr(0, variable.find('='));
}

// The path the process was started as (a renamed program keeps it).
std::string startedAs(pid_t pid)
{
    std::ifstream cmdline("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
    std::string first;
    // argv[0] is the first NUL-ended field; a process that has already gone yields an empty
    // string.
    std::getline(cmdline, first, '\0');
    return first;
}

pid_t parentOf(pid_t pid)
{
    // "pid (name) state ppid ...": the name may hold anything but ')'.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return -1;
    // Searching from the end skips every ')' inside the name: in "12 (a) b) S 1 ...", the rest is
    // " S 1 ...", so state is "S" and the parent is 1.
    const size_t close = line.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::istringstream rest(line.substr(close + 1));
    std::string state;
    pid_t parent = -1;
    rest >> state >> parent;
    return parent;
}

} // namespace

// The GL driver leaves a little behind after the client's first draw and is
// unloaded when the window closes, after which the leak checker can no
// longer name it to suppress its leaks; preloaded, it stays mapped. The
// sanitizer's link-order check would refuse a library loaded ahead of it.
std::vector<std::string> ClientProcess::environment(const std::vector<std::string>& overrides)
{
    std::vector<std::string> env;
    const std::string driver = driverPath();
    bool hasPreload = false;
    bool hasAsanOptions = false;
    for (char** entry = environ; *entry; ++entry) {
        std::string variable = *entry;
        bool overridden = false;
        for (const std::string& override : overrides)
            overridden = overridden || nameOf(override) == nameOf(variable);
        if (overridden)
            continue;
        // The driver goes ahead of any existing preloads: "LD_PRELOAD=/lib/x.so" becomes
        // "LD_PRELOAD=<driver>:/lib/x.so".
        if (!driver.empty() && variable.rfind("LD_PRELOAD=", 0) == 0) {
            variable = "LD_PRELOAD=" + driver + ":" + variable.substr(std::strlen("LD_PRELOAD="));
            hasPreload = true;
        } else if (!driver.empty() && variable.rfind("ASAN_OPTIONS=", 0) == 0) {
            // The option is appended after the test's own ASan options.
            variable += ":verify_asan_link_order=0";
            hasAsanOptions = true;
        }
        env.push_back(variable);
    }
    // When the test's environment lacks either variable, a new entry holds only the driver or only
    // the link-order option.
    if (!driver.empty() && !hasPreload)
        env.push_back("LD_PRELOAD=" + driver);
    if (!driver.empty() && !hasAsanOptions)
        env.push_back("ASAN_OPTIONS=verify_asan_link_order=0");
    env.insert(env.end(), overrides.begin(), overrides.end());
    return env;
}

bool ClientProcess::start(const std::string& program, const std::vector<std::string>& arguments,
                          const std::vector<std::string>& environment, const std::string& folder,
                          const std::string& outputFile)
{
    // argv[0] is the program path as given, which startedAs later reads back from /proc.
    std::vector<std::string> words = arguments;
    words.insert(words.begin(), program);
    std::vector<char*> argv;
    // The pointers refer to the local copies words and variables, which outlive the posix_spawn
    // call; data() yields char* since C++17.
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    std::vector<std::string> variables = environment;
    std::vector<char*> envp;
    for (std::string& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!folder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    if (!outputFile.empty()) {
        // The file is opened as the child's standard output in append mode and created if needed;
        // standard error is then duplicated onto it, so both streams share the file.
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputFile.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                         0644);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    }
    // posix_spawn returns an error number instead of setting errno, and on failure the pid is
    // reset to -1.
    const int error = posix_spawn(&_pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
        _pid = -1;
    return _pid > 0;
}

bool ClientProcess::waitForWindow(pid_t owner)
{
    Display* display = openDisplay();
    if (!display || _pid <= 0)
        return false;
    const auto deadline = Clock::now() + engine::testing::scaled(kProgramDeadline);
    Window window = 0;
    while (!window && Clock::now() < deadline) {
        int status = 0;
        // Once reaped here, the pid can no longer be waited on, so _ended makes waitForExit answer
        // -1 even for a clean exit.
        if (waitpid(_pid, &status, WNOHANG) == _pid) {
            _ended = true;
            break;
        }
        // When given, owner names a program that the started one started in turn, whose window is
        // the one looked for.
        window = findWindowOf(display, owner > 0 ? owner : _pid);
        if (!window)
            std::this_thread::sleep_for(kPollStep);
    }
    XCloseDisplay(display);
    // The window is stored even when it is 0, so a later requestClose returns false.
    _window = window;
    return window != 0;
}

bool ClientProcess::requestClose()
{
    Display* display = openDisplay();
    if (!display || !_window)
        return false;
    // Zeroing the event leaves every unused data slot at 0.
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = _window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    // With an empty event mask, the event goes to the client that created the window, which is the
    // program under test.
    XSendEvent(display, _window, False, NoEventMask, &event);
    XFlush(display);
    XCloseDisplay(display);
    return true;
}

int ClientProcess::waitForExit()
{
    // This also answers -1 for a program that waitForWindow already reaped.
    if (_pid <= 0 || _ended)
        return -1;
    const auto deadline = Clock::now() + engine::testing::scaled(kProgramDeadline);
    int status = 0;
    while (Clock::now() < deadline) {
        if (waitpid(_pid, &status, WNOHANG) == _pid) {
            _ended = true;
            // A program ended by a signal gives -1, just like one that times out.
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        std::this_thread::sleep_for(kPollStep);
    }
    // Past the deadline, the program is killed and reaped so that no zombie is left behind.
    kill(_pid, SIGKILL);
    waitpid(_pid, &status, 0);
    _ended = true;
    return -1;
}

ClientProcess::~ClientProcess()
{
    // A program that was already reaped is not signalled again, because its pid could by now
    // belong to another process.
    if (_pid > 0 && !_ended) {
        kill(_pid, SIGKILL);
        int status = 0;
        waitpid(_pid, &status, 0);
    }
}

bool HasDisplay()
{
    Display* display = openDisplay();
    if (!display)
        return false;
    XCloseDisplay(display);
    return true;
}

pid_t WaitForChildRunning(const std::string& program, pid_t parent)
{
    // Without a parent, the search looks for children of this process, including orphans handed to
    // it as the subreaper.
    const pid_t self = parent > 0 ? parent : getpid();
    const auto deadline = Clock::now() + engine::testing::scaled(kProgramDeadline);
    while (Clock::now() < deadline) {
        if (DIR* processes = opendir("/proc")) {
            pid_t found = -1;
            while (dirent* entry = readdir(processes)) {
                char* end = nullptr;
                const long pid = std::strtol(entry->d_name, &end, 10);
                // Entries in /proc that are not entirely digits, such as "self", are skipped.
                if (pid <= 0 || *end != '\0')
                    continue;
                // argv[0] must equal the path exactly; a prefix is not enough.
                if (parentOf(static_cast<pid_t>(pid)) == self && startedAs(static_cast<pid_t>(pid)) == program) {
                    found = static_cast<pid_t>(pid);
                    break;
                }
            }
            closedir(processes);
            if (found > 0)
                return found;
        }
        std::this_thread::sleep_for(kPollStep);
    }
    return -1;
}

void EndChildrenStartedFrom(const std::string& folder)
{
    // Each round ends one generation; a process between fork and exec
    // still shows its parent's program.
    constexpr int kGenerations = 16;
    // /proc is reread in each round because killing a process passes its children to this process,
    // and the next round finds them.
    const pid_t self = getpid();
    for (int round = 0; round < kGenerations; ++round) {
        std::vector<pid_t> found;
        if (DIR* processes = opendir("/proc")) {
            while (dirent* entry = readdir(processes)) {
                char* end = nullptr;
                const long pid = std::strtol(entry->d_name, &end, 10);
                if (pid <= 0 || *end != '\0' || parentOf(static_cast<pid_t>(pid)) != self)
                    continue;
                // This is a prefix match: a folder of "/tmp/t/" matches "/tmp/t/client" and any
                // program below it.
                if (startedAs(static_cast<pid_t>(pid)).rfind(folder, 0) == 0)
                    found.push_back(static_cast<pid_t>(pid));
            }
            closedir(processes);
        }
        if (found.empty())
            return;
        for (const pid_t pid : found) {
            // Each killed child is reaped at once, so it no longer shows up in the next round.
            kill(pid, SIGKILL);
            int status = 0;
            waitpid(pid, &status, 0);
        }
    }
}

} // namespace game::testing
