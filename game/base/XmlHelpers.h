#pragma once

#include <cstddef>
#include <string>

namespace tinyxml2 {
class XMLDocument;
class XMLElement;
} // namespace tinyxml2

// Reading the game's XML resources.

// Resolves the name through the search paths (an absolute name stays) and
// parses the whole file; false when it is found nowhere, empty or malformed.
bool LoadXmlDocument(tinyxml2::XMLDocument& document, const std::string& name);

// The attribute "Value" of the first child element of that name, read as a
// decimal integer (0 when missing or not a number; clamped to the int
// range). False, with value 0, when there is no such child.
bool ReadXmlValueInt(const tinyxml2::XMLElement* parent, int& value, const char* childName);

// The attribute read as "%d" reads it: leading blanks and a sign, then
// digits; 0 when it is missing or does not start with a number. A number
// beyond the int range stops at the nearest limit.
int ReadXmlAttributeInt(const tinyxml2::XMLElement* element, const char* attribute);
// The attribute's leading number, read the same whatever the locale; 0 when
// it is missing or does not start with one.
float ReadXmlAttributeFloat(const tinyxml2::XMLElement* element, const char* attribute);

// Copies the attribute's text into a field of n + 1 bytes: at most its first
// n bytes and a terminating zero. A missing attribute gives the empty text.
void CopyXmlAttribute(const tinyxml2::XMLElement* element, char* destination, size_t n, const char* attribute);
