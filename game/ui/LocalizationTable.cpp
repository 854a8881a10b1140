/*
 * Maps interface text keys to texts read from XML, falling back to the key itself.
 */
#include "game/ui/LocalizationTable.h"

#include <tinyxml2.h>

std::string LocalizationTable::Get(const std::string& key) const
{
    auto found = _texts.find(key);
    // For example, Get("ok") with no entry returns "ok".
    return found == _texts.end() ? key : found->second;
}

void LocalizationTable::Load(const tinyxml2::XMLNode& node)
{
    const tinyxml2::XMLElement* block = node.FirstChildElement("Localization");
    if (!block)
        return;
    for (const tinyxml2::XMLElement* text = block->FirstChildElement("Text"); text;
         text = text->NextSiblingElement("Text")) {
        const char* key = text->Attribute("Key");
        const char* value = text->Attribute("Value");
        // A later Text with the same Key replaces the earlier value, and a second Load merges into
        // the table rather than clearing it.
        if (key && value)
            _texts[key] = value;
    }
}
