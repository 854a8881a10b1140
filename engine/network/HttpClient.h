#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace engine {
class Scheduler;
}

namespace engine::network {

class HttpRequest;
class HttpResponse;

// Performs HTTP requests one after another on one network thread with
// libcurl, and hands each response to its request's callback on the main
// thread through the scheduler. One per process.
//
// Peers are verified by default against the system's certificate store, or
// against a CA file when one is set; only web addresses (http, https) are
// fetched and followed.
class HttpClient {
public:
    // Made on first use, with the director's scheduler of that moment.
    static HttpClient* getInstance();
    // Ends the network thread and deletes the client: a transfer in flight
    // is aborted, queued requests and undelivered responses are dropped.
    // Main thread; nothing when there is no client.
    static void destroyInstance();

    // Queues the request (retained until its response has been delivered);
    // starts the network thread on first use. Null is ignored. The request
    // must not change afterwards.
    void send(HttpRequest* request);

    // Seconds; 30 and 60 by default.
    void setTimeoutForConnect(int seconds);
    int getTimeoutForConnect();
    void setTimeoutForRead(int seconds);
    int getTimeoutForRead();

    // The file cookies are read from and written to; empty (the default)
    // keeps no cookies.
    void enableCookies(const std::string& cookieFile);
    std::string getCookieFilename();

    // A CA file to verify peers against instead of the system's store;
    // empty (the default) uses the store.
    void setSSLVerification(const std::string& caFile);
    std::string getSSLVerification();
    // On by default.
    void setVerifyPeer(bool verify);
    bool getVerifyPeer();

private:
    HttpClient();
    ~HttpClient();

    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    void networkThread();
    void processResponse(HttpResponse* response);
    // Main thread: delivers the oldest response.
    void dispatchResponseCallbacks();

    std::thread _thread;
    bool _threadStarted = false;

    std::mutex _timeoutMutex;
    int _timeoutForConnect = 30;
    int _timeoutForRead = 60;

    Scheduler* _scheduler = nullptr;

    std::mutex _requestQueueMutex;
    std::condition_variable _sleepCondition;
    std::vector<HttpRequest*> _requestQueue;

    std::mutex _responseQueueMutex;
    std::vector<HttpResponse*> _responseQueue;

    std::mutex _settingsMutex;
    std::string _cookieFilename;
    std::string _sslCaFilename;
    bool _verifyPeer = true;

    // Ends the network thread when it is taken from the queue.
    HttpRequest* _requestSentinel = nullptr;
    // Makes a transfer in flight give up, for a prompt shutdown.
    std::atomic<bool> _stopping{false};
};

} // namespace engine::network
