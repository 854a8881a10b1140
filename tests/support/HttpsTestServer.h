#pragma once

#include "tests/support/HttpTestServer.h"
#include "tests/support/TlsTestProxy.h"

#include <memory>
#include <string>

namespace engine::testing {

// The loopback HTTP server behind TLS, for the code that fetches only over
// https: url() names the TLS side, everything else is the plain server's.
// Its certificate, made once per process, is what clients verify it with.
class HttpsTestServer : public HttpTestServer {
public:
    HttpsTestServer();
    ~HttpsTestServer();

    bool ok() const;
    // "https://127.0.0.1:<port>" followed by the path.
    std::string url(const std::string& path) const;
    // The plain side's address, for what must be refused.
    std::string plainUrl(const std::string& path) const { return HttpTestServer::url(path); }
    int failedHandshakes() const;

    // The self-signed certificate (PEM) of every such server of the process;
    // empty when openssl could not make it.
    static const std::string& certificateFile();

private:
    std::unique_ptr<TlsTestProxy> _tls;
};

} // namespace engine::testing
