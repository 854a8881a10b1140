/*
 * Loads XML files through GetFullPath and reads integer, float and text attributes from tinyxml2
 * elements, giving 0, empty text or false when the element or attribute is missing.
 */
#include "game/base/XmlHelpers.h"

#include "game/base/ResourcePaths.h"
#include "game/base/ToolkitStrings.h"

#include "engine/platform/FileUtils.h"

#include <tinyxml2.h>

#include <cstring>

bool LoadXmlDocument(tinyxml2::XMLDocument& document, const std::string& name)
{
    const std::string path = GetFullPath(name);
    if (path.empty())
        return false;
    const std::string text = engine::FileUtils::getInstance()->getStringFromFile(path);
    // An empty file fails here without being parsed.
    if (text.empty())
        return false;
    // Success means only that tinyxml2 parsed the whole text without error.
    return document.Parse(text.c_str(), text.size()) == tinyxml2::XML_SUCCESS;
}

bool ReadXmlValueInt(const tinyxml2::XMLElement* parent, int& value, const char* childName)
{
    // Zeroed first, so a missing child leaves 0 along with false; a child without a Value
    // attribute still returns true with 0.
    value = 0;
    const tinyxml2::XMLElement* child = parent ? parent->FirstChildElement(childName) : nullptr;
    if (!child)
        return false;
    value = ReadXmlAttributeInt(child, "Value");
    return true;
}

int ReadXmlAttributeInt(const tinyxml2::XMLElement* element, const char* attribute)
{
    const char* text = element ? element->Attribute(attribute) : nullptr;
    // Read as ParseInt reads it: leading blanks and a sign allowed, clamped to the int32 range, 0
    // when there is no number.
    return text ? ParseInt(text) : 0;
}

float ReadXmlAttributeFloat(const tinyxml2::XMLElement* element, const char* attribute)
{
    // A null element or a missing attribute passes null, which ParseFloat turns into 0.
    return ParseFloat(element ? element->Attribute(attribute) : nullptr);
}

void CopyXmlAttribute(const tinyxml2::XMLElement* element, char* destination, size_t n, const char* attribute)
{
    if (!destination)
        return;
    const char* text = element ? element->Attribute(attribute) : nullptr;
    // A null element or a missing attribute gives length 0, so only the terminator is written.
    const size_t length = text ? strnlen(text, n) : 0;
    if (length > 0)
        std::memcpy(destination, text, length);
    destination[length] = '\0';
}
