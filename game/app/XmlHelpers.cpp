/*
 * Reads the game's XML. LoadXmlDocument resolves a name to a full path, reads the file and parses
 * it, and fails on an unresolved path, empty text or a parse error. The other two helpers read a
 * child element's integer "Value" attribute and copy an attribute into a caller's buffer.
 */
#include "game/app/XmlHelpers.h"

#include "game/world/ResourcePaths.h"

#include "engine/platform/FileUtils.h"

#include <tinyxml2.h>

#include <climits>
#include <cstdlib>
#include <cstring>

bool LoadXmlDocument(tinyxml2::XMLDocument& document, const std::string& name)
{
    const std::string path = GetFullPath(name);
    if (path.empty())
        return false;
    const std::string text = engine::FileUtils::getInstance()->getStringFromFile(path);
    if (text.empty())
        return false;
    return document.Parse(text.c_str(), text.size()) == tinyxml2::XML_SUCCESS;
}

bool ReadXmlValueInt(const tinyxml2::XMLElement* parent, int& value, const char* childName)
{
    // Zeroed first, so a missing child gives 0 with false. A child without the attribute gives 0
    // with true.
    value = 0;
    const tinyxml2::XMLElement* child = parent ? parent->FirstChildElement(childName) : nullptr;
    if (!child)
        return false;
    const char* text = child->Attribute("Value");
    if (text) {
        // As "%d" reads it, but a number beyond the int range cannot
        // overflow: it stops at the nearest limit.
        const long long number = std::strtoll(text, nullptr, 10);
        // For example, "3000000000" becomes INT_MAX, and text that starts with no number becomes
        // 0.
        if (number > INT_MAX)
            value = INT_MAX;
        else if (number < INT_MIN)
            value = INT_MIN;
        else
            value = static_cast<int>(number);
    }
    return true;
}

void CopyXmlAttribute(const tinyxml2::XMLElement* element, char* destination, size_t n, const char* attribute)
{
    if (!destination)
        return;
    const char* text = element ? element->Attribute(attribute) : nullptr;
    // The length is capped at n and the terminator is written at that index, so the destination
    // needs n + 1 bytes. With n = 4, "abcdef" becomes "abcd".
    const size_t length = text ? strnlen(text, n) : 0;
    if (length > 0)
        std::memcpy(destination, text, length);
    destination[length] = '\0';
}
