/*
 * Fills a list of names from XML and reads it back by 1-based index.
 */
#include "game/world/ResourceListStandIn.h"

#include <tinyxml2.h>

void ResourceList::ReadXml(const tinyxml2::XMLElement* list)
{
    if (!list)
        return;
    for (const tinyxml2::XMLElement* resource = list->FirstChildElement("Resource"); resource;
         resource = resource->NextSiblingElement("Resource")) {
        const char* name = resource->Attribute("Name");
        // A missing Name still adds an empty entry, so the entries after it keep their numbers.
        std::string entry = name ? name : "";
        if (entry.size() > kNameLimit)
            entry.resize(kNameLimit);
        _names.push_back(std::move(entry));
    }
}

const char* ResourceList::GetName(int32_t n) const
{
    // n = 1 reads _names[0]; 0, negatives and anything past the end give null.
    if (n < 1 || n > Size())
        return nullptr;
    return _names[static_cast<size_t>(n - 1)].c_str();
}
