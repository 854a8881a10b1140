#pragma once

#include <cstddef>
#include <functional>
#include <thread>

namespace engine::testing {

// A TCP listener on 127.0.0.1 (an ephemeral port) for the tests' servers:
// its thread hands every accepted connection to the server until stopped.
class LoopbackListener {
public:
    // Listens at once; ok() tells whether it could.
    LoopbackListener();
    // Stops.
    ~LoopbackListener();

    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    bool ok() const { return _listenFd >= 0; }
    int port() const { return _port; }

    // Starts the thread that calls accepted(fd) for each new connection; the
    // callee owns the socket.
    void start(std::function<void(int fd)> accepted);
    // Ends and joins the thread and closes the listening socket; nothing
    // when stopped already.
    void stop();

private:
    void acceptLoop();

    int _listenFd = -1;
    int _wakePipe[2] = {-1, -1};
    int _port = 0;
    std::function<void(int)> _accepted;
    std::thread _thread;
};

// Sends every byte; false when the peer has gone.
bool sendAll(int fd, const char* data, size_t size);

// Blocks SIGPIPE in the calling thread, for the writes that cannot say
// MSG_NOSIGNAL (sendfile, TLS): one to a peer that has gone then fails
// with EPIPE instead of ending the test process.
void blockBrokenPipeSignal();

} // namespace engine::testing
