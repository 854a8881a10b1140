/*
 * Puts a TLS proxy in front of the plain HTTP server. Each instance starts its own TlsTestProxy
 * aimed at the inherited plain port. One certificate and key, made on first use in a temporary
 * folder, serve every instance in the process, and the folder is removed at exit.
 */
#include "tests/support/HttpsTestServer.h"

#include <cstdlib>
#include <filesystem>

namespace engine::testing {

namespace {

struct Certificate {
    std::string folder;
    std::string cert;
    std::string key;
};

void removeCertificateFolder();

const Certificate& certificate()
{
    // Never destroyed: the folder's removal at exit reads it.
    static const Certificate* made = [] {
        auto* c = new Certificate;
        std::string pattern = (std::filesystem::temp_directory_path() / "korvant-tls-XXXXXX").string();
        // If the folder cannot be made, the certificate stays empty, so certificateFile is empty
        // and no server gets a proxy.
        if (!mkdtemp(pattern.data()))
            return c;
        c->folder = pattern + "/";
        if (!TlsTestProxy::makeCertificate(c->folder, &c->cert, &c->key))
            c->cert.clear();
        std::atexit(removeCertificateFolder);
        return c;
    }();
    return *made;
}

void removeCertificateFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(certificate().folder, ignored);
}

} // namespace

HttpsTestServer::HttpsTestServer()
{
    const Certificate& c = certificate();
    // Without a certificate or a listening plain server no proxy is made, so ok() is false and
    // url() is empty.
    if (!c.cert.empty() && HttpTestServer::ok())
        _tls = std::make_unique<TlsTestProxy>(port(), c.cert, c.key);
}

HttpsTestServer::~HttpsTestServer()
{
    // The proxy's connections go before the server they lead to.
    _tls.reset();
}

bool HttpsTestServer::ok() const
{
    return HttpTestServer::ok() && _tls && _tls->ok();
}

std::string HttpsTestServer::url(const std::string& path) const
{
    return _tls ? _tls->url(path) : std::string();
}

int HttpsTestServer::failedHandshakes() const
{
    return _tls ? _tls->failedHandshakes() : 0;
}

const std::string& HttpsTestServer::certificateFile()
{
    return certificate().cert;
}

} // namespace engine::testing
