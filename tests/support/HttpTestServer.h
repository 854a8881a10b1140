#pragma once

#include "tests/support/LoopbackListener.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace engine::testing {

// An HTTP/1.1 server on 127.0.0.1 (an ephemeral port) for the tests of the
// code that downloads: GET and HEAD with keep-alive, byte ranges ("bytes=N-"
// and "bytes=N-M" answered with 206), and per-path switches for the awkward
// servers a client meets. Files come from in-memory contents (set by path)
// or, failing that, from a folder. Every request is logged, concurrency is
// counted, and answers can be held back until the test lets them go.
class HttpTestServer {
public:
    // How one path is answered. The default serves the file with ranges.
    struct Behaviour {
        // Answer this status without a body instead of the file (404, 204,
        // 500, ...); 0 serves the file.
        int status = 0;
        // Answer 302 with this path (on this server) as the location.
        std::string redirectTo;
        // The header line that announces ranges with the file; empty sends none.
        std::string acceptRanges = "Accept-Ranges: bytes";
        // Answer a Range with 206; false sends 200 and the whole file.
        bool honourRanges = true;
        // Send only this many bytes of a body, then wait as a held request
        // does until releaseHeld (or setHold(false)); 0 sends it whole.
        size_t pauseAfter = 0;
    };

    struct Request {
        std::string method;
        std::string path;  // without the query
        std::string range; // the Range header's value, empty without one
        int status = 0;    // the status answered; 0 while the answer is pending
    };

    // Listens at once; ok() tells whether it could.
    HttpTestServer();
    // Closes every connection and joins every thread.
    ~HttpTestServer();

    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    bool ok() const { return _listener.ok(); }
    int port() const { return _listener.port(); }
    // "http://127.0.0.1:<port>" followed by the path.
    std::string url(const std::string& path) const;

    // Paths not set in memory are looked up below this folder.
    void serveFolder(const std::string& folder);
    void setFile(const std::string& path, std::string contents);
    void removeFile(const std::string& path);
    void setBehaviour(const std::string& path, const Behaviour& behaviour);
    // For every path without a behaviour of its own.
    void setDefaultBehaviour(const Behaviour& behaviour);

    // While on, each request waits after it was logged and counted until
    // releaseHeld; turning it off releases everything held.
    void setHold(bool hold);
    size_t heldCount() const;
    void releaseHeld();

    std::vector<Request> requests() const;
    // Requests with this method (and this path, unless it is empty).
    size_t countRequests(const std::string& method, const std::string& path = {}) const;
    void clearLog();

    // The most requests being answered at one time, and the most client
    // connections open at one time, since the start or the last reset.
    int maxConcurrentRequests() const;
    int maxConcurrentConnections() const;
    void resetCounters();

private:
    struct Connection;
    struct Content;

    // On the listener's thread.
    void accept(int fd);
    void serve(Connection* connection);
    // False when the connection must close.
    // Returns the status answered, or -1 when the connection must close.
    int answer(int fd, const std::string& method, const std::string& path, const std::string& range);
    Behaviour behaviourFor(const std::string& path) const;
    std::shared_ptr<const Content> contentFor(const std::string& path) const;
    // The request's number in the log, for setStatus.
    size_t logArrival(const std::string& method, const std::string& path, const std::string& range);
    void setStatus(size_t number, int status);
    // Waits while holding is on, or until the next release when always.
    void waitWhileHeld(bool always = false);
    void reapFinished();

    LoopbackListener _listener;

    mutable std::mutex _mutex;
    std::condition_variable _heldChanged;
    bool _stopping = false;
    std::string _folder;
    std::map<std::string, std::shared_ptr<const std::string>> _files;
    std::map<std::string, Behaviour> _behaviours;
    Behaviour _defaultBehaviour;
    std::vector<Request> _log;
    // How many requests clearLog removed: the first entry's number.
    size_t _logBase = 0;
    bool _hold = false;
    uint64_t _releaseGeneration = 0;
    size_t _held = 0;
    int _activeRequests = 0;
    int _maxRequests = 0;
    int _openConnections = 0;
    int _maxConnections = 0;
    std::vector<std::unique_ptr<Connection>> _connections;
};

} // namespace engine::testing
