/*
 * Binds a loopback TCP socket on a port chosen by the system and runs one thread that polls it
 * together with a wake pipe, handing each accepted socket to the callback. stop writes to the pipe
 * to end that thread. sendAll and blockBrokenPipeSignal are the write helpers the test servers
 * share.
 */
#include "tests/support/LoopbackListener.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

namespace engine::testing {

LoopbackListener::LoopbackListener()
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return;
    const int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port; getsockname below reads back the chosen one.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 128) != 0
        || getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0 || pipe2(_wakePipe, O_CLOEXEC) != 0) {
        close(fd);
        return;
    }
    _port = ntohs(address.sin_port);
    _listenFd = fd;
}

LoopbackListener::~LoopbackListener()
{
    stop();
}

void LoopbackListener::start(std::function<void(int fd)> accepted)
{
    // A listener that failed or has already started is left as it is, so the thread is started at
    // most once.
    if (_listenFd < 0 || _thread.joinable())
        return;
    _accepted = std::move(accepted);
    _thread = std::thread([this] { acceptLoop(); });
}

void LoopbackListener::stop()
{
    if (_listenFd < 0)
        return;
    if (_thread.joinable()) {
        const char byte = 0;
        (void)!write(_wakePipe[1], &byte, 1);
        _thread.join();
    }
    close(_listenFd);
    close(_wakePipe[0]);
    close(_wakePipe[1]);
    _listenFd = -1;
}

void LoopbackListener::acceptLoop()
{
    for (;;) {
        pollfd fds[2] = {{_listenFd, POLLIN, 0}, {_wakePipe[0], POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        // The wake pipe is checked before accept, so stop ends the loop even while connections are
        // waiting.
        if (fds[1].revents != 0)
            return;
        const int fd = accept4(_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        // Failed accepts are skipped and the loop polls again.
        if (fd >= 0)
            _accepted(fd);
    }
}

bool sendAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t sent = send(fd, data, size, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        // Zero bytes sent, or an error other than EINTR, means the peer is gone.
        if (sent <= 0)
            return false;
        data += sent;
        size -= static_cast<size_t>(sent);
    }
    return true;
}

void blockBrokenPipeSignal()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

} // namespace engine::testing
