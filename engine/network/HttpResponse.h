#pragma once

#include "engine/base/Ref.h"

#include <string>
#include <vector>

namespace engine::network {

class HttpRequest;

// The answer to one HttpRequest: whether it succeeded, the body, the raw
// header lines, the status code and libcurl's error text. Holds a reference
// to its request.
class HttpResponse : public Ref {
public:
    // Retains the request (null is allowed).
    explicit HttpResponse(HttpRequest* request);
    ~HttpResponse() override;

    HttpRequest* getHttpRequest() const { return _request; }

    bool isSucceed() const { return _succeed; }
    void setSucceed(bool succeed) { _succeed = succeed; }

    std::vector<char>* getResponseData() { return &_responseData; }
    std::vector<char>* getResponseHeader() { return &_responseHeader; }

    // -1 until known.
    long getResponseCode() const { return _responseCode; }
    void setResponseCode(long code) { _responseCode = code; }

    // libcurl's text when the request failed.
    const std::string& getErrorBuffer() const { return _errorBuffer; }
    void setErrorBuffer(const std::string& text) { _errorBuffer = text; }

    const std::string& getResponseDataString() const { return _responseDataString; }

private:
    friend class HttpClient;
    struct AdoptRequest {};
    // Takes over a reference the caller already holds: the network thread
    // must not touch counts that belong to the main thread.
    HttpResponse(HttpRequest* request, AdoptRequest);

    HttpRequest* _request = nullptr;
    bool _succeed = false;
    std::vector<char> _responseData;
    std::vector<char> _responseHeader;
    long _responseCode = -1;
    std::string _errorBuffer;
    // Kept empty.
    std::string _responseDataString;
};

} // namespace engine::network
