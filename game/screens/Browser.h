#pragma once

#include <cstdint>
#include <string>

namespace engine::network {
class HttpClient;
class HttpRequest;
class HttpResponse;
} // namespace engine::network

// A small fetcher of text pages for the help and main-menu screens, with a
// history of ten page slots and a state its owner polls. The owner reads
// the fields below on the main thread and copies state into seenState once
// it has shown a change; only then is the next Open accepted.
class Browser {
public:
    static constexpr int32_t kIdle = 0;
    static constexpr int32_t kLoading = 1;
    static constexpr int32_t kLoaded = 2;
    static constexpr int32_t kFailed = 3;
    static constexpr int32_t kPageCount = 10;

    Browser();
    // Cancels a pending request; empties the error text and the pages.
    ~Browser();

    Browser(const Browser&) = delete;
    Browser& operator=(const Browser&) = delete;

    // Starts an HTTP GET of the address, unless a page is loading or the
    // owner has not yet taken note of the last change. TLS peers are
    // verified unless the user setting "HttpVerifyTls" is false.
    void Open(const std::string& url);
    // The response callback, on the main thread.
    void OnResponse(engine::network::HttpClient* client, engine::network::HttpResponse* response);
    // Drops the pending request: its response is discarded when it comes.
    void Cancel();

    int32_t seenState = kIdle;
    int32_t state = kIdle;
    // The slot of the current page: -1 before the first, at most 9.
    int32_t pageIndex = -1;
    // The page bodies in the order they were loaded.
    std::string pages[kPageCount];
    std::string errorText;

private:
    engine::network::HttpRequest* _pendingRequest = nullptr;
};
