/*
 * Runs HttpRequests one at a time on a network thread started by the first send. send retains each
 * request into a mutex-guarded queue; networkThread pops it, wraps it in a response that adopts
 * that reference, fills it through processResponse with a libcurl easy handle, queues the response
 * and posts a main-thread call to dispatchResponseCallbacks, which delivers and releases the
 * oldest response. A sentinel request pushed to the front of the queue, with the stopping flag the
 * progress callback polls, ends the thread; the destructor then releases what both queues still
 * hold.
 */
#include "engine/network/HttpClient.h"

#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"
#include "engine/network/CurlGlobal.h"
#include "engine/network/HttpRequest.h"
#include "engine/network/HttpResponse.h"

#include <curl/curl.h>

#include <cstdio>

namespace engine::network {

namespace {

// Cleared before the client is deleted, so main-thread calls the network thread already posted
// find no client and do nothing.
HttpClient* s_instance = nullptr;

// libcurl write and header callback: appends size*count bytes to the vector given as user data and
// returns that count, since any other return makes libcurl abort the transfer.
size_t appendBytes(char* data, size_t size, size_t count, void* userData)
{
    const size_t bytes = size * count;
    auto* buffer = static_cast<std::vector<char>*>(userData);
    buffer->insert(buffer->end(), data, data + bytes);
    return bytes;
}

// libcurl progress callback: a nonzero return aborts the transfer, so once _stopping is set the
// transfer in flight ends at its next progress call.
int abortWhenStopping(void* userData, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<const std::atomic<bool>*>(userData)->load(std::memory_order_relaxed) ? 1 : 0;
}

// Frees the easy handle and the header list however processing ends.
struct EasyHandle {
    // curl_easy_init can return null; processResponse checks for it before any option is set.
    CURL* curl = curl_easy_init();
    curl_slist* headers = nullptr;

    ~EasyHandle()
    {
        if (curl)
            curl_easy_cleanup(curl);
        if (headers)
            curl_slist_free_all(headers);
    }

    // Accumulates whether every option was accepted.
    template <class T>
    void set(CURLoption option, T value)
    {
        if (curl_easy_setopt(curl, option, value) != CURLE_OK)
            ok = false;
    }

    bool ok = true;
};

} // namespace

HttpClient* HttpClient::getInstance()
{
    // Made on the first call; later calls return the same client until destroyInstance.
    if (!s_instance)
        s_instance = new HttpClient;
    return s_instance;
}

void HttpClient::destroyInstance()
{
    HttpClient* client = s_instance;
    if (!client)
        return;
    s_instance = nullptr;
    delete client;
}

HttpClient::HttpClient()
{
    initCurlOnce();
    // Compared only by address; released last in the destructor.
    _requestSentinel = new HttpRequest;
    _scheduler = Director::getInstance()->getScheduler();
    // Held for the client's lifetime because the network thread posts to it; released in the
    // destructor.
    _scheduler->retain();
}

HttpClient::~HttpClient()
{
    if (_threadStarted) {
        // Read by abortWhenStopping on the network thread.
        _stopping = true;
        {
            // Ahead of everything still queued: only the transfer in flight
            // is waited for, and it gives up at its next progress call.
            std::lock_guard<std::mutex> lock(_requestQueueMutex);
            _requestQueue.insert(_requestQueue.begin(), _requestSentinel);
        }
        _sleepCondition.notify_one();
        _thread.join();
    }
    // The thread is gone: what it left in the queues is released here, on
    // the main thread that owns the counts.
    for (HttpRequest* request : _requestQueue) {
        if (request != _requestSentinel)
            request->release();
    }
    _requestQueue.clear();
    for (HttpResponse* response : _responseQueue)
        response->release();
    _responseQueue.clear();
    _requestSentinel->release();
    _scheduler->release();
}

void HttpClient::send(HttpRequest* request)
{
    if (!request)
        return;
    if (!_threadStarted) {
        // Started on the first send, so a client that never sends has no thread to join.
        _thread = std::thread([this] { networkThread(); });
        _threadStarted = true;
    }
    // The queue's reference; it passes to the response and is dropped when the response is
    // released after delivery or by the destructor.
    request->retain();
    {
        std::lock_guard<std::mutex> lock(_requestQueueMutex);
        _requestQueue.push_back(request);
    }
    _sleepCondition.notify_one();
}

void HttpClient::networkThread()
{
    for (;;) {
        HttpRequest* request = nullptr;
        {
            std::unique_lock<std::mutex> lock(_requestQueueMutex);
            // The predicate guards against spurious wake-ups: the thread sleeps only while the
            // queue is empty.
            _sleepCondition.wait(lock, [this] { return !_requestQueue.empty(); });
            request = _requestQueue.front();
            _requestQueue.erase(_requestQueue.begin());
        }
        // Requests queued behind the sentinel are not processed; the destructor releases them.
        if (request == _requestSentinel)
            return;

        // The queue's reference passes to the response.
        auto* response = new HttpResponse(request, HttpResponse::AdoptRequest{});
        processResponse(response);
        {
            std::lock_guard<std::mutex> lock(_responseQueueMutex);
            _responseQueue.push_back(response);
        }
        // Through the instance, not this: a client destroyed in between
        // has already released its responses.
        _scheduler->performFunctionInMainThread([] {
            if (s_instance)
                s_instance->dispatchResponseCallbacks();
        });
    }
}

void HttpClient::processResponse(HttpResponse* response)
{
    const HttpRequest* request = response->getHttpRequest();
    const HttpRequest::Type type = request->getRequestType();
    // The response keeps code -1 and no error text.
    if (type == HttpRequest::Type::UNKNOWN) {
        // Nothing to perform.
        response->setSucceed(true);
        return;
    }

    // Copied under their locks once per request, so a setting changed while this transfer runs
    // applies to the next one.
    long connectTimeout = 0;
    long readTimeout = 0;
    {
        std::lock_guard<std::mutex> lock(_timeoutMutex);
        connectTimeout = _timeoutForConnect;
        readTimeout = _timeoutForRead;
    }
    std::string cookieFile;
    std::string caFile;
    bool verifyPeer = true;
    {
        std::lock_guard<std::mutex> lock(_settingsMutex);
        cookieFile = _cookieFilename;
        caFile = _sslCaFilename;
        verifyPeer = _verifyPeer;
    }

    // Declared before easy so it outlives the handle that writes into it: locals are destroyed in
    // reverse order.
    char errorBuffer[CURL_ERROR_SIZE] = {};
    EasyHandle easy;
    if (!easy.curl) {
        response->setErrorBuffer("libcurl could not make a handle");
        return;
    }
    easy.set(CURLOPT_ERRORBUFFER, errorBuffer);
    // Passed as long because curl_easy_setopt reads numeric options as long; CURLOPT_TIMEOUT
    // bounds the whole transfer, not only reading.
    easy.set(CURLOPT_TIMEOUT, readTimeout);
    easy.set(CURLOPT_CONNECTTIMEOUT, connectTimeout);
    easy.set(CURLOPT_SSL_VERIFYPEER, verifyPeer ? 1L : 0L);
    // 2 makes libcurl check that the certificate matches the host name; both checks are off when
    // verifyPeer is false.
    easy.set(CURLOPT_SSL_VERIFYHOST, verifyPeer ? 2L : 0L);
    if (verifyPeer && !caFile.empty())
        easy.set(CURLOPT_CAINFO, caFile.c_str());
    // Keeps libcurl from using signals, which libcurl asks of multithreaded programs.
    easy.set(CURLOPT_NOSIGNAL, 1L);
    // An empty string offers every encoding libcurl supports and decodes the body before it
    // reaches appendBytes.
    easy.set(CURLOPT_ACCEPT_ENCODING, "");
    easy.set(CURLOPT_PROTOCOLS_STR, kWebProtocols);
    easy.set(CURLOPT_REDIR_PROTOCOLS_STR, kWebProtocols);
    // An error status fails the transfer with libcurl's text for it.
    easy.set(CURLOPT_FAILONERROR, 1L);
    // libcurl makes no progress calls by default; without this abortWhenStopping would never run.
    easy.set(CURLOPT_NOPROGRESS, 0L);
    easy.set(CURLOPT_XFERINFOFUNCTION, abortWhenStopping);
    easy.set(CURLOPT_XFERINFODATA, &_stopping);

    for (const std::string& line : request->getHeaders()) {
        // On failure curl_slist_append returns null and leaves the old list intact, so
        // easy.headers keeps it for freeing and the request is not performed.
        curl_slist* list = curl_slist_append(easy.headers, line.c_str());
        if (!list) {
            easy.ok = false;
            break;
        }
        easy.headers = list;
    }
    if (easy.headers)
        easy.set(CURLOPT_HTTPHEADER, easy.headers);
    if (!cookieFile.empty()) {
        // COOKIEFILE loads cookies before the transfer; COOKIEJAR writes them when EasyHandle's
        // destructor cleans up the handle.
        easy.set(CURLOPT_COOKIEFILE, cookieFile.c_str());
        easy.set(CURLOPT_COOKIEJAR, cookieFile.c_str());
    }

    easy.set(CURLOPT_URL, request->getUrl().c_str());
    easy.set(CURLOPT_WRITEFUNCTION, appendBytes);
    // The response's own vectors receive the body and the raw header lines, status line included.
    easy.set(CURLOPT_WRITEDATA, response->getResponseData());
    easy.set(CURLOPT_HEADERFUNCTION, appendBytes);
    easy.set(CURLOPT_HEADERDATA, response->getResponseHeader());

    const std::vector<char>& body = request->getRequestData();
    const char* bodyBytes = body.empty() ? nullptr : body.data();
    switch (type) {
    case HttpRequest::Type::GET:
        // Only GET and DELETE follow redirects; a POST or PUT answered with a redirect ends with
        // that code.
        easy.set(CURLOPT_FOLLOWLOCATION, 1L);
        break;
    case HttpRequest::Type::POST:
        easy.set(CURLOPT_POST, 1L);
        easy.set(CURLOPT_POSTFIELDS, bodyBytes);
        // Set explicitly because the body may contain zero bytes; without it libcurl would measure
        // the data with strlen.
        easy.set(CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
        break;
    case HttpRequest::Type::PUT:
        // The body is sent as for a POST, under the method PUT.
        easy.set(CURLOPT_CUSTOMREQUEST, "PUT");
        easy.set(CURLOPT_POSTFIELDS, bodyBytes);
        easy.set(CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
        break;
    case HttpRequest::Type::DELETE:
        easy.set(CURLOPT_CUSTOMREQUEST, "DELETE");
        easy.set(CURLOPT_FOLLOWLOCATION, 1L);
        break;
    case HttpRequest::Type::UNKNOWN:
        break;
    }

    // These stand when an option was refused: nothing is performed and the code stays -1.
    CURLcode result = CURLE_FAILED_INIT;
    long code = -1;
    if (easy.ok) {
        result = curl_easy_perform(easy.curl);
        // libcurl reports 0 when no response was received.
        if (curl_easy_getinfo(easy.curl, CURLINFO_RESPONSE_CODE, &code) != CURLE_OK)
            code = -1;
    }
    response->setResponseCode(code);
    // Only 2xx succeeds: a POST answered 302 gives CURLE_OK and code 302, fails, and gets the text
    // "HTTP response code 302".
    const bool succeed = easy.ok && result == CURLE_OK && code >= 200 && code <= 299;
    response->setSucceed(succeed);
    if (succeed)
        return;

    // libcurl's own message wins; the fallbacks below apply only when it left the buffer empty.
    std::string text = errorBuffer;
    if (text.empty()) {
        if (!easy.ok) {
            text = "libcurl refused an option of the request";
        } else if (result != CURLE_OK) {
            text = curl_easy_strerror(result);
        } else {
            char line[64];
            std::snprintf(line, sizeof line, "HTTP response code %ld", code);
            text = line;
        }
    }
    response->setErrorBuffer(text);
}

void HttpClient::dispatchResponseCallbacks()
{
    // Delivers only the oldest response; networkThread posts one call per response.
    HttpResponse* response = nullptr;
    {
        std::lock_guard<std::mutex> lock(_responseQueueMutex);
        if (_responseQueue.empty())
            return;
        response = _responseQueue.front();
        _responseQueue.erase(_responseQueue.begin());
    }
    HttpRequest* request = response->getHttpRequest();
    // With neither a callback function nor a target and selector, the response is released unseen.
    if (const HttpRequestCallback& callback = request->getCallback()) {
        // A copy: the callback may replace itself (a cancel) while it runs.
        HttpRequestCallback call = callback;
        call(this, response);
    } else if (request->getTarget() && request->getSelector()) {
        (request->getTarget()->*request->getSelector())(this, response);
    }
    // Releases the request with it.
    response->release();
}

// The timeouts and settings below are read by the network thread for each request, hence the
// locks.
void HttpClient::setTimeoutForConnect(int seconds)
{
    std::lock_guard<std::mutex> lock(_timeoutMutex);
    _timeoutForConnect = seconds;
}

int HttpClient::getTimeoutForConnect()
{
    std::lock_guard<std::mutex> lock(_timeoutMutex);
    return _timeoutForConnect;
}

void HttpClient::setTimeoutForRead(int seconds)
{
    std::lock_guard<std::mutex> lock(_timeoutMutex);
    _timeoutForRead = seconds;
}

int HttpClient::getTimeoutForRead()
{
    std::lock_guard<std::mutex> lock(_timeoutMutex);
    return _timeoutForRead;
}

void HttpClient::enableCookies(const std::string& cookieFile)
{
    std::lock_guard<std::mutex> lock(_settingsMutex);
    _cookieFilename = cookieFile;
}

std::string HttpClient::getCookieFilename()
{
    std::lock_guard<std::mutex> lock(_settingsMutex);
    return _cookieFilename;
}

void HttpClient::setSSLVerification(const std::string& caFile)
{
    std::lock_guard<std::mutex> lock(_settingsMutex);
    _sslCaFilename = caFile;
}

std::string HttpClient::getSSLVerification()
{
    std::lock_guard<std::mutex> lock(_settingsMutex);
    return _sslCaFilename;
}

void HttpClient::setVerifyPeer(bool verify)
{
    std::lock_guard<std::mutex> lock(_settingsMutex);
    _verifyPeer = verify;
}

bool HttpClient::getVerifyPeer()
{
    std::lock_guard<std::mutex> lock(_settingsMutex);
    return _verifyPeer;
}

} // namespace engine::network
