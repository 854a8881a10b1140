/*
 * Builds the nation list from XML in two passes. The first copies each Nation element's id, name,
 * picture name and full name. The second resolves each FriendList's friend names to positions in
 * the finished list, so a friend may name a nation that appears later. Positions are 0-based and
 * are what GetNation takes.
 */
#include "game/world/NationList.h"

#include "game/base/ToolkitStrings.h"

#include <tinyxml2.h>

namespace {

std::string AttributeText(const tinyxml2::XMLElement& element, const char* name)
{
    const char* text = element.Attribute(name);
    // A missing attribute reads as an empty string rather than null.
    return text ? text : "";
}

} // namespace

void NationList::Load(const tinyxml2::XMLElement* nationList)
{
    _nations.clear();
    if (!nationList)
        return;
    // One working record serves every element: an absent "Id" (or one that
    // is not a number) keeps the previous one.
    Nation working;
    for (const tinyxml2::XMLElement* element = nationList->FirstChildElement("Nation"); element;
         element = element->NextSiblingElement("Nation")) {
        ParseInts(element->Attribute("Id"), &working.id, 1);
        working.name = AttributeText(*element, "Name");
        working.imageName = AttributeText(*element, "Shader");
        working.fullName = AttributeText(*element, "FullName");
        // Only the four copied fields come from the working record; each new nation's friends
        // start empty.
        Nation& nation = _nations.emplace_back();
        nation.id = working.id;
        nation.name = working.name;
        nation.imageName = working.imageName;
        nation.fullName = working.fullName;
    }

    // Both passes walk the Nation elements in the same order, so k is the current element's
    // position in _nations.
    size_t k = 0;
    for (const tinyxml2::XMLElement* element = nationList->FirstChildElement("Nation"); element;
         element = element->NextSiblingElement("Nation"), ++k) {
        const tinyxml2::XMLElement* friendList = element->FirstChildElement("FriendList");
        if (!friendList)
            continue;
        for (const tinyxml2::XMLElement* friendElement = friendList->FirstChildElement("Friend"); friendElement;
             friendElement = friendElement->NextSiblingElement("Friend")) {
            const std::string friendName = AttributeText(*friendElement, "Name");
            for (size_t position = 0; position < _nations.size(); ++position) {
                // The first nation with a matching name wins; a name that matches none adds
                // nothing.
                if (_nations[position].name == friendName) {
                    // A friend named twice is listed twice.
                    _nations[k].friends.push_back(static_cast<int32_t>(position));
                    break;
                }
            }
        }
    }
}

Nation* NationList::GetNation(int32_t position)
{
    // Negative positions and positions past the end both give null.
    if (position < 0 || static_cast<size_t>(position) >= _nations.size())
        return nullptr;
    return &_nations[static_cast<size_t>(position)];
}

void NationList::FreeImages()
{
    for (Nation& nation : _nations)
        nation.FreeImages();
}
