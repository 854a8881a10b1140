#pragma once

#include "engine/base/Ref.h"

#include <functional>
#include <string>
#include <type_traits>
#include <vector>

namespace engine::network {

class HttpClient;
class HttpResponse;

// A member function of a Ref-derived target that receives a response.
using SEL_HttpResponse = void (Ref::*)(HttpClient* client, HttpResponse* response);
using HttpRequestCallback = std::function<void(HttpClient* client, HttpResponse* response)>;

// One HTTP request for HttpClient: type, URL, body, header lines and where
// the response goes. Filled on the main thread before it is sent; the
// client's network thread only reads it afterwards.
class HttpRequest : public Ref {
public:
    enum class Type {
        GET,
        POST,
        PUT,
        DELETE,
        // Not performed: answered at once as succeeded with code -1.
        UNKNOWN,
    };

    HttpRequest();
    ~HttpRequest() override;

    void setRequestType(Type type) { _requestType = type; }
    Type getRequestType() const { return _requestType; }

    void setUrl(const std::string& url) { _url = url; }
    const std::string& getUrl() const { return _url; }

    // The body of POST and PUT.
    void setRequestData(const char* data, size_t size);
    const std::vector<char>& getRequestData() const { return _requestData; }

    void setTag(const std::string& tag) { _tag = tag; }
    const std::string& getTag() const { return _tag; }

    // The callback function, when set, is called instead of the selector.
    // Neither is retained beyond the request: the target must outlive it.
    void setResponseCallback(Ref* target, SEL_HttpResponse selector);
    template <class T, class U>
    void setResponseCallback(T* target, void (U::*selector)(HttpClient*, HttpResponse*))
    {
        static_assert(std::is_base_of_v<Ref, U>, "the selector must belong to a Ref-derived class");
        static_assert(std::is_base_of_v<U, T>, "the selector must belong to the target's class");
        setResponseCallback(static_cast<Ref*>(target), static_cast<SEL_HttpResponse>(selector));
    }
    void setResponseCallback(const HttpRequestCallback& callback) { _callback = callback; }

    Ref* getTarget() const { return _target; }
    SEL_HttpResponse getSelector() const { return _selector; }
    const HttpRequestCallback& getCallback() const { return _callback; }

    // Complete header lines ("Name: value").
    void setHeaders(const std::vector<std::string>& headers) { _headers = headers; }
    const std::vector<std::string>& getHeaders() const { return _headers; }

private:
    Type _requestType = Type::UNKNOWN;
    std::string _url;
    std::vector<char> _requestData;
    std::string _tag;
    Ref* _target = nullptr;
    SEL_HttpResponse _selector = nullptr;
    HttpRequestCallback _callback;
    std::vector<std::string> _headers;
};

} // namespace engine::network
