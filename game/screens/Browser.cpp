/*
 * Fetches one page at a time over HTTP. Open sends a GET and keeps the request, and OnResponse
 * files the body into the page history or records the failure. Cancel replaces the callback of the
 * pending request, so a late answer is dropped.
 */
#include "game/screens/Browser.h"

#include "engine/base/Log.h"
#include "engine/base/UserDefault.h"
#include "engine/network/HttpClient.h"
#include "engine/network/HttpRequest.h"
#include "engine/network/HttpResponse.h"

using engine::network::HttpClient;
using engine::network::HttpRequest;
using engine::network::HttpResponse;

namespace {

// The one way to accept a peer whose certificate cannot be verified.
const char* const kVerifyTlsKey = "HttpVerifyTls";

} // namespace

Browser::Browser() = default;

Browser::~Browser()
{
    Cancel();
    errorText.clear();
    for (std::string& page : pages)
        page.clear();
}

void Browser::Open(const std::string& url)
{
    // A second Open is refused while a page loads, and until the owner has copied the last state
    // change into seenState.
    if (state == kLoading || state != seenState)
        return;
    Cancel();

    HttpClient* client = HttpClient::getInstance();
    engine::UserDefault* settings = engine::UserDefault::getInstance();
    // Peers are verified when no UserDefault exists or when the setting is missing.
    client->setVerifyPeer(!settings || settings->getBoolForKey(kVerifyTlsKey, true));

    auto* request = new HttpRequest;
    request->setRequestType(HttpRequest::Type::GET);
    request->setUrl(url);
    request->setResponseCallback(
        [this](HttpClient* from, HttpResponse* response) { OnResponse(from, response); });
    // This reference, from new, is held until the answer arrives or Cancel drops it.
    _pendingRequest = request;
    client->send(request);

    errorText.clear();
    state = kLoading;
}

void Browser::OnResponse(HttpClient*, HttpResponse* response)
{
    // Answered: the response holds the request from here on.
    if (_pendingRequest && response && response->getHttpRequest() == _pendingRequest) {
        _pendingRequest->release();
        _pendingRequest = nullptr;
    }
    if (!response) {
        state = kFailed;
        return;
    }
    engine::log("Browser response code: %ld", response->getResponseCode());
    if (!response->isSucceed()) {
        errorText = response->getErrorBuffer();
        state = kFailed;
        return;
    }
    state = kLoaded;
    // The slot advances up to the last one. For example, the first page goes to slot 0, and once
    // slot 9 is reached each new page overwrites slot 9.
    if (pageIndex < kPageCount - 1)
        ++pageIndex;
    // Slots after the current one are emptied, dropping any forward history.
    for (int32_t i = pageIndex + 1; i < kPageCount; ++i)
        pages[i].clear();
    const std::vector<char>* body = response->getResponseData();
    pages[pageIndex].assign(body->begin(), body->end());
}

void Browser::Cancel()
{
    if (!_pendingRequest)
        return;
    // A late answer now reaches a no-op instead of OnResponse.
    _pendingRequest->setResponseCallback([](HttpClient*, HttpResponse*) {});
    _pendingRequest->release();
    _pendingRequest = nullptr;
}
