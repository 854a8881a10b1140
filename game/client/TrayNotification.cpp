/*
 * Shows desktop notifications through replaceable hooks, each on a detached thread that shares a
 * mutex-guarded state with the main thread. ShowTrayNotification needs a minimised window and a
 * free per-title flock file. It raises the showing count, schedules pump on the main thread and
 * starts the thread. The thread runs the notifier, releases the lock, turns a click into a restore
 * request and lowers the count. pump carries out restore requests every frame and unschedules
 * itself once nothing shows. RunNotifySend spawns notify-send, reads its standard output until it
 * ends or the expiry passes, and keeps its pid in a set so ReleaseTrayNotifications can end it.
 */
#include "game/client/TrayNotification.h"

#include "game/base/PlainFileName.h"

#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/GLView.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <set>
#include <thread>

extern char** environ;

namespace {

constexpr int kExpiryMs = 8000;
const char* const kLockPrefix = "Korvant-NotifyUser-";
const char* const kClickAction = "default";
const char* const kPumpKey = "TrayNotifications";

// Shared with the notification threads, which may outlive everything else
// at exit: never destroyed.
struct NotificationState {
    std::mutex mutex;
    int showing = 0;
    bool restoreRequested = false;
    std::set<pid_t> notifiers;
};

NotificationState& state()
{
    // Allocated and never deleted, so detached threads can still lock it while static objects are
    // being destroyed at exit.
    static NotificationState* s_state = new NotificationState;
    return *s_state;
}

// Main thread only.
TrayNotificationHooks& installedHooks()
{
    static TrayNotificationHooks s_hooks;
    return s_hooks;
}

engine::GLView* gameView()
{
    engine::Director* director = engine::Director::getInstanceIfExists();
    return director ? director->getOpenGLView() : nullptr;
}

// Returns a copy with every empty hook filled, so a notification thread keeps its own notifier
// even if the hooks are replaced later.
TrayNotificationHooks hooks()
{
    TrayNotificationHooks hooks = installedHooks();
    if (!hooks.isIconified) {
        hooks.isIconified = [] {
            engine::GLView* view = gameView();
            return view && view->isIconified();
        };
    }
    if (!hooks.restoreWindow) {
        hooks.restoreWindow = [] {
            if (engine::GLView* view = gameView())
                view->restore();
        };
    }
    if (!hooks.notifier)
        hooks.notifier = RunNotifySend;
    return hooks;
}

std::string lockFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat st {};
    // XDG_RUNTIME_DIR is used only when it is absolute and names an existing directory; otherwise
    // the engine's writable path is used.
    if (runtime && runtime[0] == '/' && stat(runtime, &st) == 0 && S_ISDIR(st.st_mode))
        return std::string(runtime) + "/";
    return engine::FileUtils::getInstance()->getWritablePath();
}

// The title's lock, held while its notification shows; -1 when one with
// this title shows already.
int takeTitleLock(const std::string& title, bool* busy)
{
    *busy = false;
    const std::string path = lockFolder() + kLockPrefix + ToPlainFileName(title);
    // O_CLOEXEC keeps the lock descriptor out of the spawned notify-send, so the lock ends when
    // the thread closes it and not when the child exits.
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        engine::log("Notification: cannot open the lock %s", path.c_str());
        return -1;
    }
    // LOCK_NB fails at once if any descriptor, in this or another process, holds the lock; that is
    // the busy case. An open failure returns -1 without busy, so the notification still shows,
    // just unlocked.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        *busy = true;
        close(fd);
        return -1;
    }
    return fd;
}

// Main thread, every frame while notifications show: a click's restore.
void pump(float)
{
    NotificationState& s = state();
    bool restore = false;
    bool showing = false;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        // Read and cleared under the mutex, so one click restores the window at most once.
        restore = s.restoreRequested;
        s.restoreRequested = false;
        showing = s.showing > 0;
    }
    if (restore) {
        const TrayNotificationHooks current = hooks();
        if (current.isIconified())
            current.restoreWindow();
    }
    // Once no notification shows, the pump stops; the next ShowTrayNotification schedules it
    // again.
    if (!showing) {
        if (engine::Director* director = engine::Director::getInstanceIfExists())
            director->getScheduler()->unschedule(kPumpKey, &s);
    }
}

std::string findInPath(const char* program)
{
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "";
    size_t start = 0;
    // Using <= also visits the piece after a trailing ':'. Example: PATH "/usr/bin:" checks
    // "/usr/bin", then skips the empty piece, and start becomes size + 1, which ends the loop.
    while (start <= folders.size()) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos)
            end = folders.size();
        const std::string folder = folders.substr(start, end - start);
        if (!folder.empty()) {
            const std::string candidate = folder + "/" + program;
            if (access(candidate.c_str(), X_OK) == 0)
                return candidate;
        }
        start = end + 1;
    }
    return {};
}

} // namespace

void SetTrayNotificationHooks(TrayNotificationHooks hooks)
{
    installedHooks() = std::move(hooks);
}

void ShowTrayNotification(const std::string& title, const std::string& text)
{
    if (title.empty() || text.empty())
        return;
    const TrayNotificationHooks current = hooks();
    if (!current.isIconified())
        return;

    // busy is set only when another holder has the lock.
    bool busy = false;
    const int lockFd = takeTitleLock(title, &busy);
    if (busy)
        return;

    NotificationState& s = state();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        // Raised before the pump is scheduled and before the thread starts, so the pump cannot
        // unschedule itself before the thread runs.
        ++s.showing;
    }
    engine::Director::getInstance()->getScheduler()->schedule(pump, &s, 0.0f, false, kPumpKey);

    // Captures title and text by value, because the detached thread outlives the caller's strings.
    std::thread([title, text, lockFd, notifier = current.notifier] {
        const std::string action = notifier(title, text, kExpiryMs);
        // Another notification with this title may show from now on.
        if (lockFd >= 0)
            close(lockFd);
        NotificationState& shared = state();
        std::lock_guard<std::mutex> lock(shared.mutex);
        // Only the "default" action counts as a click; other answers and empty answers only lower
        // the count.
        if (action == kClickAction)
            shared.restoreRequested = true;
        --shared.showing;
    }).detach();
}

int TrayNotificationsShowing()
{
    NotificationState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.showing;
}

std::string RunNotifySend(const std::string& title, const std::string& text, int expiryMs)
{
    const std::string program = findInPath("notify-send");
    if (program.empty()) {
        engine::log("Notification (no notify-send): %s", title.c_str());
        return {};
    }

    int output[2] = {-1, -1};
    // Both ends are close-on-exec; the dup2 action gives the child the write end as its stdout.
    // Closing the parent's write end lets read report end-of-file once the child exits.
    if (pipe2(output, O_CLOEXEC) != 0)
        return {};
    const std::string expiry = "--expire-time=" + std::to_string(expiryMs);
    const std::string action = std::string("--action=") + kClickAction + "=Korvant";
    // "--" ends the options, so a title or text starting with '-' is passed as text.
    const char* argv[] = {program.c_str(), "--app-name=Korvant", expiry.c_str(), action.c_str(), "--wait",
                          "--", title.c_str(), text.c_str(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    pid_t pid = 0;
    const int spawned =
        posix_spawn(&pid, program.c_str(), &actions, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(output[1]);
    if (spawned != 0) {
        close(output[0]);
        engine::log("Notification: cannot start %s", program.c_str());
        return {};
    }
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        state().notifiers.insert(pid);
    }

    // Its answer, until it ends or the expiry has passed (a notification
    // server may keep a notification longer than asked).
    std::string answer;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(expiryMs);
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // Past the deadline the child is sent SIGTERM, and reading stops; the wait below still
        // waits for it to exit.
        if (left.count() <= 0) {
            kill(pid, SIGTERM);
            break;
        }
        pollfd fd = {output[0], POLLIN, 0};
        const int ready = poll(&fd, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        // A poll timeout loops back to the deadline check.
        if (ready <= 0)
            continue;
        char buffer[256];
        const ssize_t got = read(output[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        // Zero means end of file: the child closed its output.
        if (got <= 0)
            break;
        // A short answer is all it ever gives.
        if (answer.size() < sizeof buffer)
            answer.append(buffer, static_cast<size_t>(got));
    }
    close(output[0]);
    // Left in its zombie state until it is out of the set, so that
    // ReleaseTrayNotifications never signals an id used again.
    siginfo_t info {};
    // WNOWAIT waits for the exit without reaping, so the pid cannot be reused while it is still in
    // the set.
    while (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
    }
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        state().notifiers.erase(pid);
    }
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    // Strips line endings: "default\n" becomes "default".
    while (!answer.empty() && (answer.back() == '\n' || answer.back() == '\r'))
        answer.pop_back();
    return answer;
}

void ReleaseTrayNotifications()
{
    NotificationState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Holds the mutex while signalling, so no thread can reap a pid in the set until all the
    // signals are sent.
    for (pid_t pid : s.notifiers)
        kill(pid, SIGTERM);
}
