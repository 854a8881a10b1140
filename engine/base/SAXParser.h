#pragma once

#include <cstddef>

namespace engine {

class SAXDelegator;

// Walks an XML document depth-first and reports its elements and text to a
// delegator. Whitespace is kept and entities are decoded. A document that
// does not parse reports nothing.
class SAXParser {
public:
    void setDelegator(SAXDelegator* delegator) { _delegator = delegator; }

    bool parse(const char* xmlData, size_t dataLength);

    // The walk's callbacks; ctx is the parser.
    static void startElement(void* ctx, const char* name, const char** atts);
    static void endElement(void* ctx, const char* name);
    static void textHandler(void* ctx, const char* s, size_t len);

private:
    SAXDelegator* _delegator = nullptr;
};

} // namespace engine
