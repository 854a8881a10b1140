/*
 * Starts a private Xvfb in a child process, reads the display number it writes to a pipe, and sets
 * DISPLAY to it. The destructor drops that setting, then terminates and reaps the server. Any
 * failed stage leaves just an error message.
 */
#include "tests/support/OwnXDisplay.h"

#include "tests/support/TestTime.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace engine::testing {

namespace {
constexpr auto kStartLimit = std::chrono::seconds(20);
} // namespace

OwnXDisplay::OwnXDisplay()
{
    int fds[2];
    // O_CLOEXEC keeps the read end out of Xvfb; the dup2 copy at fd 3 lacks the flag, so it
    // survives exec.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        _error = "pipe failed";
        return;
    }
    _server = fork();
    if (_server < 0) {
        _error = "fork failed";
        close(fds[0]);
        close(fds[1]);
        return;
    }
    if (_server == 0) {
        // The write end as fd 3, which -displayfd names; nothing else open.
        dup2(fds[1], 3);
        const int devnull = open("/dev/null", O_WRONLY);
        if (devnull >= 0) {
            dup2(devnull, 1);
            dup2(devnull, 2);
        }
        execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);

    // Xvfb writes the display's number once it takes clients.
    const auto end = std::chrono::steady_clock::now() + scaled(kStartLimit);
    std::string number;
    // Read until a newline ends the number; each poll waits only for the time left before the
    // shared deadline.
    while (number.empty() || number.back() != '\n') {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        pollfd wait{fds[0], POLLIN, 0};
        if (left.count() <= 0 || poll(&wait, 1, static_cast<int>(left.count())) <= 0)
            break;
        char chunk[16];
        const ssize_t got = read(fds[0], chunk, sizeof chunk);
        if (got <= 0)
            break;
        number.append(chunk, static_cast<size_t>(got));
    }
    close(fds[0]);
    // A size under 2 means nothing or a bare newline. A started server keeps running, and the
    // destructor still kills it because _server is set.
    if (number.size() < 2 || number.back() != '\n') {
        _error = "Xvfb gave no display number";
        return;
    }
    number.pop_back();
    _name = ":" + number;
    _display = std::make_unique<ScopedEnvironment>("DISPLAY", _name.c_str());
}

OwnXDisplay::~OwnXDisplay()
{
    _display.reset();
    if (_server > 0) {
        kill(_server, SIGTERM);
        int status = 0;
        // Retry when a signal interrupts waitpid, so the server is always reaped.
        while (waitpid(_server, &status, 0) < 0 && errno == EINTR) {
        }
    }
}

} // namespace engine::testing
