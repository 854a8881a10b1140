#pragma once

#include <cstddef>

namespace engine {

// Receives the element and text events of a SAXParser. Attributes arrive as
// name, value, name, value, ... ended by a null pointer; text with its length
// in bytes (entities already decoded).
class SAXDelegator {
public:
    virtual ~SAXDelegator() = default;

    virtual void startElement(void* ctx, const char* name, const char** atts) = 0;
    virtual void endElement(void* ctx, const char* name) = 0;
    virtual void textHandler(void* ctx, const char* s, size_t len) = 0;
};

} // namespace engine
