/*
 * Manages the response's single reference to its request.
 */
#include "engine/network/HttpResponse.h"

#include "engine/network/HttpRequest.h"

namespace engine::network {

HttpResponse::HttpResponse(HttpRequest* request)
    : _request(request)
{
    if (_request)
        _request->retain();
}

// Takes over the caller's reference without retaining; the destructor releases it either way.
HttpResponse::HttpResponse(HttpRequest* request, AdoptRequest)
    : _request(request)
{
}

HttpResponse::~HttpResponse()
{
    safeRelease(_request);
}

} // namespace engine::network
