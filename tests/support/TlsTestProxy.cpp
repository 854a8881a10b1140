/*
 * Puts TLS in front of a loopback backend: the listener hands each accepted socket to accept,
 * which starts a thread running serve for it. serve completes the handshake, connects to the
 * backend and relays bytes both ways until either side closes or fails. The listener's thread
 * fills the list of connections, so the destructor stops the listener before touching it, then
 * wakes and joins every thread.
 */
#include "tests/support/TlsTestProxy.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace engine::testing {

namespace {

int connectLoopback(int port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

} // namespace

struct TlsTestProxy::Connection {
    int fd = -1;
    std::thread thread;
};

bool TlsTestProxy::makeCertificate(const std::string& folder, std::string* certFile, std::string* keyFile)
{
    *certFile = folder + "cert.pem";
    *keyFile = folder + "key.pem";
    // argv holds pointers into these copies, so they must live until posix_spawnp has run.
    std::string keyOut = *keyFile;
    std::string certOut = *certFile;
    const char* argv[] = {"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                          "-nodes", "-days", "2", "-subj", "/CN=127.0.0.1", "-addext",
                          "subjectAltName=IP:127.0.0.1", "-keyout", keyOut.c_str(), "-out", certOut.c_str(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Its progress dots are noise in the test's output.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned =
        posix_spawnp(&pid, "openssl", &actions, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return false;
    int status = 0;
    // Retries a wait cut short by a signal; any other failure counts as no certificate.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TlsTestProxy::TlsTestProxy(int backendPort, const std::string& certFile, const std::string& keyFile)
    : _backendPort(backendPort)
{
    _context = SSL_CTX_new(TLS_server_method());
    // A certificate or key that will not load leaves no context, so ok() is false and nothing
    // listens.
    if (_context
        && (SSL_CTX_use_certificate_chain_file(_context, certFile.c_str()) != 1
            || SSL_CTX_use_PrivateKey_file(_context, keyFile.c_str(), SSL_FILETYPE_PEM) != 1)) {
        SSL_CTX_free(_context);
        _context = nullptr;
    }
    if (_context)
        _listener.start([this](int fd) { accept(fd); });
}

TlsTestProxy::~TlsTestProxy()
{
    _listener.stop();
    // Shutting every socket down first wakes each thread out of poll or a read, so the joins below
    // return.
    for (auto& connection : _connections)
        shutdown(connection->fd, SHUT_RDWR);
    for (auto& connection : _connections) {
        connection->thread.join();
        close(connection->fd);
    }
    if (_context)
        SSL_CTX_free(_context);
}

std::string TlsTestProxy::url(const std::string& path) const
{
    return "https://127.0.0.1:" + std::to_string(_listener.port()) + path;
}

void TlsTestProxy::accept(int fd)
{
    auto connection = std::make_unique<Connection>();
    connection->fd = fd;
    Connection* raw = connection.get();
    // The Connection lives on the heap, so raw stays valid while the vector grows.
    connection->thread = std::thread([this, raw] { serve(raw); });
    _connections.push_back(std::move(connection));
}

void TlsTestProxy::serve(Connection* connection)
{
    // TLS writes have no MSG_NOSIGNAL; a client that hangs up is no fault.
    blockBrokenPipeSignal();
    SSL* ssl = SSL_new(_context);
    if (!ssl)
        return;
    SSL_set_fd(ssl, connection->fd);
    if (SSL_accept(ssl) != 1) {
        ++_failedHandshakes;
        ERR_clear_error();
        SSL_free(ssl);
        return;
    }
    // The backend is dialled only after a good handshake, so a client that refused the certificate
    // never reaches it.
    const int backend = connectLoopback(_backendPort);
    if (backend < 0) {
        SSL_free(ssl);
        return;
    }
    char buffer[16 * 1024];
    bool open = true;
    while (open) {
        // Bytes already decrypted do not wake poll.
        if (SSL_pending(ssl) == 0) {
            pollfd fds[2] = {{connection->fd, POLLIN, 0}, {backend, POLLIN, 0}};
            if (poll(fds, 2, -1) < 0) {
                if (errno == EINTR)
                    continue;
                break;
            }
            // Backend data is relayed first; when both sides are ready, the client's turn comes on
            // the next pass.
            if (fds[1].revents != 0) {
                const ssize_t got = recv(backend, buffer, sizeof buffer, 0);
                if (got <= 0 || SSL_write(ssl, buffer, static_cast<int>(got)) <= 0)
                    break;
                continue;
            }
            if (fds[0].revents == 0)
                continue;
        }
        // Reached with decrypted bytes pending or the client readable; a read of zero or less, or
        // a failed send to the backend, ends the relay.
        const int got = SSL_read(ssl, buffer, sizeof buffer);
        open = got > 0 && sendAll(backend, buffer, static_cast<size_t>(got));
    }
    // Empties this thread's OpenSSL error queue of whatever a failed read or write left before the
    // TLS close.
    ERR_clear_error();
    close(backend);
    SSL_shutdown(ssl);
    SSL_free(ssl);
}

} // namespace engine::testing
