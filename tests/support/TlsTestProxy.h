#pragma once

#include "tests/support/LoopbackListener.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

typedef struct ssl_ctx_st SSL_CTX;

namespace engine::testing {

// TLS in front of a plain loopback server (HttpTestServer): listens on
// 127.0.0.1 (an ephemeral port), completes the handshake with its
// certificate and passes the bytes through to the backend port. The
// certificate is made at test time by the openssl program.
class TlsTestProxy {
public:
    // A self-signed certificate for 127.0.0.1 and its key, written into the
    // folder as "cert.pem" and "key.pem"; false when openssl failed.
    static bool makeCertificate(const std::string& folder, std::string* certFile, std::string* keyFile);

    // Listens at once; ok() tells whether it could.
    TlsTestProxy(int backendPort, const std::string& certFile, const std::string& keyFile);
    // Closes every connection and joins every thread.
    ~TlsTestProxy();

    TlsTestProxy(const TlsTestProxy&) = delete;
    TlsTestProxy& operator=(const TlsTestProxy&) = delete;

    bool ok() const { return _context && _listener.ok(); }
    // "https://127.0.0.1:<port>" followed by the path.
    std::string url(const std::string& path) const;
    // Handshakes that failed (a client that refused the certificate).
    int failedHandshakes() const { return _failedHandshakes.load(); }

private:
    struct Connection;

    // On the listener's thread.
    void accept(int fd);
    void serve(Connection* connection);

    SSL_CTX* _context = nullptr;
    int _backendPort = 0;
    std::atomic<int> _failedHandshakes{0};
    // Touched by the listener's thread until it has stopped.
    std::vector<std::unique_ptr<Connection>> _connections;
    LoopbackListener _listener;
};

} // namespace engine::testing
