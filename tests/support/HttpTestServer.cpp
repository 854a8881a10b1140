/*
 * Serves HTTP/1.1 on a loopback listener. accept runs on the listener's thread, counts the
 * connection and starts one serve thread per socket. Each serve thread reads a request head, skips
 * any body, logs the request, may wait while held, and hands it to answer. answer picks a
 * Behaviour for the path, then replies with a bare status or sends the content from contentFor,
 * whole or as one byte range, from memory or by sendfile from the folder. Configuration, the log,
 * the hold state and the counters share one mutex; _connections is touched only by the listener
 * thread, and by the destructor once the listener is stopped.
 */
#include "tests/support/HttpTestServer.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine::testing {

namespace {

// Cap on a request head. The check runs before each read, so the buffer may pass it by up to one
// receive chunk before the connection is dropped.
constexpr size_t kMaxHeaderBytes = 64 * 1024;
// Largest count asked of one sendfile call. sendfile advances the offset itself, so the loop below
// only shrinks the remaining size.
constexpr size_t kSendChunk = 1024 * 1024;

// Reason phrase for the status line; codes not listed, such as 304 from a Behaviour, get the
// generic "Status".
const char* reason(int status)
{
    switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 302: return "Found";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 416: return "Range Not Satisfiable";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

// Sends size bytes from offset, retrying after EINTR. A zero return (the file ended early) or any
// other error gives false.
bool sendFileRange(int socketFd, int fileFd, off_t offset, size_t size)
{
    while (size > 0) {
        const ssize_t sent = sendfile(socketFd, fileFd, &offset, std::min(size, kSendChunk));
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        size -= static_cast<size_t>(sent);
    }
    return true;
}

std::string lowerCase(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return text;
}

// Strips spaces and tabs at the front and spaces, tabs and carriage returns at the back; text made
// only of blanks becomes empty.
std::string trim(const std::string& text)
{
    const size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos)
        return {};
    const size_t end = text.find_last_not_of(" \t\r");
    return text.substr(begin, end - begin + 1);
}

// "bytes=N-" or "bytes=N-M"; false for anything else, which is then ignored
// as a server ignores a Range it does not understand.
bool parseRange(const std::string& value, uint64_t* first, uint64_t* last, bool* open)
{
    const std::string prefix = "bytes=";
    if (value.compare(0, prefix.size(), prefix) != 0)
        return false;
    const std::string spec = value.substr(prefix.size());
    const size_t dash = spec.find('-');
    // A dash at 0 is a suffix range such as "bytes=-500", and a comma means several ranges. Both
    // are refused, so the whole file is sent.
    if (dash == std::string::npos || dash == 0 || spec.find(',') != std::string::npos)
        return false;
    char* end = nullptr;
    *first = std::strtoull(spec.c_str(), &end, 10);
    // strtoull must stop exactly at the dash, so "bytes=x-5" (no digits) and "bytes=5a-" fail.
    if (end != spec.c_str() + dash)
        return false;
    *open = dash + 1 == spec.size();
    if (!*open) {
        *last = std::strtoull(spec.c_str() + dash + 1, &end, 10);
        // Trailing text after the end number, or an end before the start, rejects the header;
        // *first and *last may already be written on a false return.
        if (*end != '\0' || *last < *first)
            return false;
    }
    return true;
}

// Appends what the peer sends next; false when it has closed or failed.
bool receiveMore(int fd, std::string* buffer)
{
    char chunk[16 * 1024];
    // The loop repeats only for EINTR; each successful call appends one chunk and returns, so
    // callers loop until they have what they need.
    for (;;) {
        const ssize_t got = recv(fd, chunk, sizeof chunk, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        buffer->append(chunk, static_cast<size_t>(got));
        return true;
    }
}

} // namespace

// done is the serve thread's last write, so reapFinished can join it quickly and only then close
// fd; the descriptor number is not reused while serve may still use it.
struct HttpTestServer::Connection {
    int fd = -1;
    std::thread thread;
    std::atomic<bool> done{false};
};

// A file to send: bytes in memory, or an open file of the folder.
struct HttpTestServer::Content {
    // Shared with the _files map, so replacing or removing a file during a send keeps these bytes
    // alive until the answer ends.
    std::shared_ptr<const std::string> bytes;
    // Owned here and closed by the destructor when the last shared_ptr to this Content goes.
    int fd = -1;
    uint64_t size = 0;

    ~Content()
    {
        if (fd >= 0)
            close(fd);
    }
};

HttpTestServer::HttpTestServer()
{
    // The callback runs on the listener's thread, so accept and reapFinished never run at the same
    // time.
    _listener.start([this](int fd) { accept(fd); });
}

HttpTestServer::~HttpTestServer()
{
    // A server that never listened started no threads, so there is nothing to stop.
    if (!_listener.ok())
        return;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // Set before notifying, so held requests (including bodies paused by pauseAfter) wake and
        // go on instead of waiting forever.
        _stopping = true;
    }
    _heldChanged.notify_all();
    // Stopping the listener first ends accept calls, so _connections no longer changes while the
    // loops below walk it.
    _listener.stop();
    for (auto& connection : _connections)
        shutdown(connection->fd, SHUT_RDWR);
    for (auto& connection : _connections) {
        connection->thread.join();
        close(connection->fd);
    }
}

std::string HttpTestServer::url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(port()) + path;
}

void HttpTestServer::serveFolder(const std::string& folder)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _folder = folder;
    // The trailing slash is dropped so folder plus a path starting with '/' has one slash:
    // "/tmp/d/" and "/a.bin" give "/tmp/d/a.bin".
    if (!_folder.empty() && _folder.back() == '/')
        _folder.pop_back();
}

void HttpTestServer::setFile(const std::string& path, std::string contents)
{
    auto bytes = std::make_shared<const std::string>(std::move(contents));
    std::lock_guard<std::mutex> lock(_mutex);
    _files[path] = std::move(bytes);
}

void HttpTestServer::removeFile(const std::string& path)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _files.erase(path);
}

void HttpTestServer::setBehaviour(const std::string& path, const Behaviour& behaviour)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _behaviours[path] = behaviour;
}

void HttpTestServer::setDefaultBehaviour(const Behaviour& behaviour)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _defaultBehaviour = behaviour;
}

void HttpTestServer::setHold(bool hold)
{
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _hold = hold;
        // Only turning hold off bumps the generation; turning it on releases nothing.
        if (!hold)
            ++_releaseGeneration;
    }
    _heldChanged.notify_all();
}

size_t HttpTestServer::heldCount() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _held;
}

void HttpTestServer::releaseHeld()
{
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // Each waiter compares against the generation it saw on entering, so one bump frees all
        // current waiters while later requests wait for the next bump.
        ++_releaseGeneration;
    }
    _heldChanged.notify_all();
}

std::vector<HttpTestServer::Request> HttpTestServer::requests() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _log;
}

size_t HttpTestServer::countRequests(const std::string& method, const std::string& path) const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return static_cast<size_t>(std::count_if(_log.begin(), _log.end(), [&](const Request& request) {
        return request.method == method && (path.empty() || request.path == path);
    }));
}

void HttpTestServer::clearLog()
{
    std::lock_guard<std::mutex> lock(_mutex);
    // Numbers keep counting from the total ever logged. A number handed out before the clear then
    // matches no entry, and setStatus ignores it.
    _logBase += _log.size();
    _log.clear();
}

int HttpTestServer::maxConcurrentRequests() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _maxRequests;
}

int HttpTestServer::maxConcurrentConnections() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _maxConnections;
}

void HttpTestServer::resetCounters()
{
    std::lock_guard<std::mutex> lock(_mutex);
    // Resetting to the current values rather than zero keeps requests and connections already open
    // in the new maximum.
    _maxRequests = _activeRequests;
    _maxConnections = _openConnections;
}

void HttpTestServer::accept(int fd)
{
    const int on = 1;
    // Disables Nagle so small header writes and partial bodies reach the client without delay.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    // Finished threads are joined on each new connection, so they do not pile up during a long
    // test.
    reapFinished();
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // Counted before the serve thread exists, so its decrement can never come first.
        ++_openConnections;
        _maxConnections = std::max(_maxConnections, _openConnections);
    }
    auto connection = std::make_unique<Connection>();
    connection->fd = fd;
    Connection* raw = connection.get();
    // The raw pointer stays valid because the unique_ptr is erased only after this thread is
    // joined.
    connection->thread = std::thread([this, raw] { serve(raw); });
    _connections.push_back(std::move(connection));
}

void HttpTestServer::reapFinished()
{
    // partition moves connections whose thread has set done to the end; those still serving stay
    // in front.
    auto finished = std::partition(_connections.begin(), _connections.end(),
                                   [](const std::unique_ptr<Connection>& c) { return !c->done.load(); });
    for (auto it = finished; it != _connections.end(); ++it) {
        (*it)->thread.join();
        close((*it)->fd);
    }
    _connections.erase(finished, _connections.end());
}

void HttpTestServer::serve(Connection* connection)
{
    // sendfile has no MSG_NOSIGNAL; a client that hangs up mid-file is no fault.
    blockBrokenPipeSignal();
    // Keeps bytes read past the current request, such as a pipelined next request, across loop
    // turns.
    std::string buffer;
    bool keepOpen = true;
    while (keepOpen) {
        size_t headerEnd;
        while ((headerEnd = buffer.find("\r\n\r\n")) == std::string::npos) {
            // Gives up when the head grows past the cap or the peer closes or fails; the
            // connection then ends without an answer.
            if (buffer.size() > kMaxHeaderBytes || !receiveMore(connection->fd, &buffer)) {
                keepOpen = false;
                break;
            }
        }
        if (!keepOpen)
            break;
        const std::string head = buffer.substr(0, headerEnd);
        // Keeps anything after the blank line, which may be the body or the next request.
        buffer.erase(0, headerEnd + 4);

        const size_t lineEnd = head.find("\r\n");
        const std::string requestLine = head.substr(0, lineEnd);
        const size_t space1 = requestLine.find(' ');
        const size_t space2 = requestLine.find(' ', space1 + 1);
        // A request line without two spaces ends the connection without a reply.
        if (space1 == std::string::npos || space2 == std::string::npos)
            break;
        const std::string method = requestLine.substr(0, space1);
        std::string path = requestLine.substr(space1 + 1, space2 - space1 - 1);
        // The query is dropped before logging and lookup, so "/a.bin?x=1" is served and logged as
        // "/a.bin".
        path = path.substr(0, path.find('?'));

        std::string range;
        size_t bodyLength = 0;
        bool closeAfter = false;
        size_t pos = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
        while (pos < head.size()) {
            size_t end = head.find("\r\n", pos);
            if (end == std::string::npos)
                end = head.size();
            const std::string line = head.substr(pos, end - pos);
            pos = end + 2;
            const size_t colon = line.find(':');
            if (colon == std::string::npos)
                continue;
            // Header names are lowercased so any capitalisation matches; a repeated header
            // overwrites the earlier value.
            const std::string name = lowerCase(trim(line.substr(0, colon)));
            const std::string value = trim(line.substr(colon + 1));
            if (name == "range")
                range = value;
            else if (name == "content-length")
                bodyLength = static_cast<size_t>(std::strtoull(value.c_str(), nullptr, 10));
            else if (name == "connection" && lowerCase(value) == "close")
                closeAfter = true;
        }
        // Bodies are not used; skip them to stay in step.
        while (buffer.size() < bodyLength) {
            // Reads until the whole Content-Length body is buffered so the next parse starts at
            // the next request; a peer that closes first ends the connection.
            if (!receiveMore(connection->fd, &buffer)) {
                keepOpen = false;
                break;
            }
        }
        if (!keepOpen)
            break;
        buffer.erase(0, bodyLength);

        {
            std::lock_guard<std::mutex> lock(_mutex);
            // The request counts as active from here, including the time it spends held.
            ++_activeRequests;
            _maxRequests = std::max(_maxRequests, _activeRequests);
        }
        // Logged before waiting, so a test sees held requests in requests() with status 0.
        const size_t number = logArrival(method, path, range);
        waitWhileHeld();
        {
            // A request counts until its answer starts: a client that waits
            // for each answer sends the next one as soon as the last byte
            // arrives, maybe before this thread would get back here.
            std::lock_guard<std::mutex> lock(_mutex);
            --_activeRequests;
        }
        const int status = answer(connection->fd, method, path, range);
        // A failed send records -1 as the status.
        setStatus(number, status);
        // A failed send (-1) or "Connection: close" ends the loop; otherwise the same socket waits
        // for the next request.
        keepOpen = status > 0 && !closeAfter;
    }
    {
        std::lock_guard<std::mutex> lock(_mutex);
        --_openConnections;
    }
    // Only shut down here. The fd is closed by reapFinished or the destructor after the join, so a
    // new connection cannot reuse its number while this thread holds it.
    shutdown(connection->fd, SHUT_RDWR);
    connection->done = true;
}

void HttpTestServer::waitWhileHeld(bool always)
{
    std::unique_lock<std::mutex> lock(_mutex);
    // With always set, it waits even while hold is off, which is how pauseAfter stops mid-body.
    // After stopping it never waits.
    if ((!_hold && !always) || _stopping)
        return;
    const uint64_t generation = _releaseGeneration;
    ++_held;
    // Woken by a generation bump from releaseHeld or setHold(false), or by the destructor; the
    // predicate ignores spurious wakeups.
    _heldChanged.wait(lock, [&] { return _stopping || _releaseGeneration != generation; });
    --_held;
}

HttpTestServer::Behaviour HttpTestServer::behaviourFor(const std::string& path) const
{
    std::lock_guard<std::mutex> lock(_mutex);
    const auto it = _behaviours.find(path);
    // A path's own behaviour replaces the default as a whole, not field by field.
    return it != _behaviours.end() ? it->second : _defaultBehaviour;
}

std::shared_ptr<const HttpTestServer::Content> HttpTestServer::contentFor(const std::string& path) const
{
    std::string folder;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        const auto it = _files.find(path);
        // In-memory files win over the folder for the same path.
        if (it != _files.end()) {
            auto content = std::make_shared<Content>();
            content->bytes = it->second;
            content->size = it->second->size();
            return content;
        }
        folder = _folder;
    }
    // Paths without a leading '/' or containing ".." are answered 404 rather than looked up in the
    // folder.
    if (folder.empty() || path.empty() || path[0] != '/' || path.find("..") != std::string::npos)
        return nullptr;
    // Opened after the lock is released; the Content's destructor closes it.
    const int fd = open((folder + path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat st {};
    // Directories and other non-regular files count as missing and get 404.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return nullptr;
    }
    auto content = std::make_shared<Content>();
    content->fd = fd;
    content->size = static_cast<uint64_t>(st.st_size);
    return content;
}

size_t HttpTestServer::logArrival(const std::string& method, const std::string& path, const std::string& range)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _log.push_back({method, path, range, 0});
    // The number is the entry's index plus every entry cleared before: after clearing 3 entries,
    // the next request gets 3.
    return _logBase + _log.size() - 1;
}

void HttpTestServer::setStatus(size_t number, int status)
{
    std::lock_guard<std::mutex> lock(_mutex);
    // A number from before the last clearLog falls below _logBase and is ignored.
    if (number >= _logBase && number - _logBase < _log.size())
        _log[number - _logBase].status = status;
}

int HttpTestServer::answer(int fd, const std::string& method, const std::string& path, const std::string& range)
{
    const bool head = method == "HEAD";
    // Sends a head-only reply; withLength adds "Content-Length: 0" so a keep-alive client knows no
    // body follows. Returns the status, or -1 when the send failed.
    auto reply = [&](int status, const std::string& extraHeaders, bool withLength) {
        std::string text = "HTTP/1.1 " + std::to_string(status) + " " + reason(status) + "\r\n" + extraHeaders;
        if (withLength)
            text += "Content-Length: 0\r\n";
        text += "\r\n";
        return sendAll(fd, text.data(), text.size()) ? status : -1;
    };

    // Only GET and HEAD are served; any other method gets 405.
    if (method != "GET" && !head)
        return reply(405, {}, true);
    const Behaviour behaviour = behaviourFor(path);
    // Redirect is checked before status, so a behaviour with both answers 302.
    if (!behaviour.redirectTo.empty())
        return reply(302, "Location: " + url(behaviour.redirectTo) + "\r\n", true);
    if (behaviour.status != 0)
        return reply(behaviour.status, {}, behaviour.status != 204 && behaviour.status != 304);
    const std::shared_ptr<const Content> content = contentFor(path);
    if (!content)
        return reply(404, {}, true);

    uint64_t first = 0;
    uint64_t last = content->size == 0 ? 0 : content->size - 1;
    uint64_t length = content->size;
    int status = 200;
    bool open = true;
    if (!range.empty() && behaviour.honourRanges && parseRange(range, &first, &last, &open)) {
        if (first >= content->size)
            return reply(416, "Content-Range: bytes */" + std::to_string(content->size) + "\r\n", true);
        if (open || last >= content->size)
            last = content->size - 1;
        length = last - first + 1;
        status = 206;
    } else {
        // parseRange may have written first before refusing the header, so it is reset; last is
        // used only for 206.
        first = 0;
    }

    std::string headers = "HTTP/1.1 " + std::to_string(status) + " " + reason(status) + "\r\n";
    headers += "Content-Length: " + std::to_string(length) + "\r\n";
    headers += "Content-Type: application/octet-stream\r\n";
    if (!behaviour.acceptRanges.empty())
        headers += behaviour.acceptRanges + "\r\n";
    if (status == 206)
        headers += "Content-Range: bytes " + std::to_string(first) + "-" + std::to_string(last) + "/"
                   + std::to_string(content->size) + "\r\n";
    headers += "\r\n";
    if (!sendAll(fd, headers.data(), headers.size()))
        return -1;
    // HEAD gets the same headers, including the full Content-Length, but no body.
    if (head || length == 0)
        return status;
    const auto send = [&](uint64_t from, uint64_t size) {
        return content->bytes ? sendAll(fd, content->bytes->data() + from, static_cast<size_t>(size))
                              : sendFileRange(fd, content->fd, static_cast<off_t>(from), static_cast<size_t>(size));
    };
    uint64_t sent = 0;
    // Example: length 1000 and pauseAfter 300 sends 300 bytes, waits for the next release, then
    // sends the other 700. A pauseAfter of 1000 or more sends the body in one go.
    if (behaviour.pauseAfter > 0 && behaviour.pauseAfter < length) {
        if (!send(first, behaviour.pauseAfter))
            return -1;
        sent = behaviour.pauseAfter;
        waitWhileHeld(true);
    }
    return send(first + sent, length - sent) ? status : -1;
}

} // namespace engine::testing
