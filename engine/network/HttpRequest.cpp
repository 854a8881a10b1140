/*
 * Copies request bodies and stores selector callbacks for HttpRequest.
 */
#include "engine/network/HttpRequest.h"

namespace engine::network {

HttpRequest::HttpRequest() = default;

HttpRequest::~HttpRequest() = default;

void HttpRequest::setRequestData(const char* data, size_t size)
{
    // Copies the bytes; null data or zero size leaves an empty body.
    if (data && size > 0)
        _requestData.assign(data, data + size);
    else
        _requestData.clear();
}

void HttpRequest::setResponseCallback(Ref* target, SEL_HttpResponse selector)
{
    _target = target;
    _selector = selector;
}

} // namespace engine::network
