/*
 * Parses an XML buffer with tinyxml2 and replays the element tree as start, end and text callbacks
 * to the parser's delegator. parse builds a local document and walks it with a visitor that calls
 * the parser's static callbacks. Those callbacks forward to the delegator only when one is set.
 * Every name, value and text pointer belongs to the local document, so a delegator must copy
 * anything it keeps after its callback returns.
 */
#include "engine/base/SAXParser.h"

#include "engine/base/SAXDelegator.h"

#include <tinyxml2.h>

#include <cstring>
#include <vector>

namespace engine {

namespace {

// Turns the XML library's visit into the parser's callbacks. Every visit
// returns true so the whole document is walked.
class XmlSaxHander : public tinyxml2::XMLVisitor {
public:
    explicit XmlSaxHander(SAXParser* parser)
        : _parser(parser)
    {
    }

    bool VisitEnter(const tinyxml2::XMLElement& element, const tinyxml2::XMLAttribute* firstAttribute) override
    {
        std::vector<const char*> attributes;
        for (const tinyxml2::XMLAttribute* attribute = firstAttribute; attribute; attribute = attribute->Next()) {
            attributes.push_back(attribute->Name());
            attributes.push_back(attribute->Value());
        }
        // The null pointer closes the name, value list; an element without attributes gets a list
        // holding only the null.
        attributes.push_back(nullptr);
        SAXParser::startElement(_parser, element.Value(), attributes.data());
        return true;
    }

    bool VisitExit(const tinyxml2::XMLElement& element) override
    {
        SAXParser::endElement(_parser, element.Value());
        return true;
    }

    bool Visit(const tinyxml2::XMLText& text) override
    {
        const char* value = text.Value();
        SAXParser::textHandler(_parser, value, std::strlen(value));
        return true;
    }

private:
    SAXParser* _parser;
};

} // namespace

bool SAXParser::parse(const char* xmlData, size_t dataLength)
{
    // A null or empty buffer fails before any callback.
    if (!xmlData || dataLength == 0)
        return false;
    tinyxml2::XMLDocument document;
    document.Parse(xmlData, dataLength);
    XmlSaxHander handler(this);
    return document.Accept(&handler);
}

void SAXParser::startElement(void* ctx, const char* name, const char** atts)
{
    auto* parser = static_cast<SAXParser*>(ctx);
    // With no delegator the walk still runs but reports nothing.
    if (parser->_delegator)
        parser->_delegator->startElement(ctx, name, atts);
}

void SAXParser::endElement(void* ctx, const char* name)
{
    auto* parser = static_cast<SAXParser*>(ctx);
    if (parser->_delegator)
        parser->_delegator->endElement(ctx, name);
}

void SAXParser::textHandler(void* ctx, const char* s, size_t len)
{
    auto* parser = static_cast<SAXParser*>(ctx);
    if (parser->_delegator)
        parser->_delegator->textHandler(ctx, s, len);
}

} // namespace engine
