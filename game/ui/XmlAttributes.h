#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tinyxml2 {
class XMLElement;
} // namespace tinyxml2

// Numbers of the interface files as "%d", "%u" and "%f" read them, whatever
// the locale: leading blanks and a sign, then digits up to the first other
// character. Each leaves the value untouched and answers false when the
// attribute is missing or holds no number.

bool ReadIntAttribute(const tinyxml2::XMLElement* element, const char* name, int32_t& value);
bool ReadUnsignedAttribute(const tinyxml2::XMLElement* element, const char* name, uint32_t& value);
bool ReadFloatAttribute(const tinyxml2::XMLElement* element, const char* name, float& value);
// "%f %f ..." into up to count values, in order; reading stops at the first
// piece that is not a number, leaving the rest untouched. The number read.
int ReadFloatList(const char* text, float* values, int count);
// The attribute's text, empty when missing; cut to limit characters.
std::string AttributeText(const tinyxml2::XMLElement* element, const char* name, size_t limit = std::string::npos);
