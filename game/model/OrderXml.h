#pragma once

#include <cstdint>

namespace tinyxml2 {
class XMLElement;
}

// Values of order elements, read as "%d" and "%f" read them whatever the
// locale: a missing child element, a missing attribute or text that is no
// number all give 0.

// The attribute of the first child element of that name.
int32_t ReadOrderChildInt(const tinyxml2::XMLElement* parent, const char* child, const char* attribute);
float ReadOrderChildFloat(const tinyxml2::XMLElement* parent, const char* child, const char* attribute);
// The attribute of the element itself.
int32_t ReadOrderInt(const tinyxml2::XMLElement* element, const char* attribute);
