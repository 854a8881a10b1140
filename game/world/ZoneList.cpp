/*
 * Loads a world's zones from XML and answers point queries over them. Load turns each Zone child
 * into an object by its Type attribute, lets it read its own fields and keeps the largest id;
 * every finder walks the list from the end, so a later zone in the file wins over an earlier one
 * containing the same point.
 */
#include "game/world/ZoneList.h"

#include "game/world/InfluenceZone.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cstring>

namespace {

// A missing or unknown type gives null, which Load skips.
std::unique_ptr<Zone> MakeZone(const char* typeName)
{
    if (!typeName)
        return nullptr;
    if (std::strcmp(typeName, "None") == 0)
        return std::make_unique<Zone>();
    if (std::strcmp(typeName, "Influence") == 0) {
        auto zone = std::make_unique<InfluenceZone>();
        zone->type = Zone::kTypeInfluence;
        return zone;
    }
    return nullptr;
}

} // namespace

void ZoneList::Load(const tinyxml2::XMLElement* zones)
{
    _zones.clear();
    _highestId = 0;
    if (!zones)
        return;
    for (const tinyxml2::XMLElement* element = zones->FirstChildElement("Zone"); element;
         element = element->NextSiblingElement("Zone")) {
        std::unique_ptr<Zone> zone = MakeZone(element->Attribute("Type"));
        if (!zone)
            continue;
        zone->ReadXml(*element);
        // Since _highestId starts at 0, negative ids leave it at 0.
        _highestId = std::max(_highestId, zone->id);
        _zones.push_back(std::move(zone));
    }
}

const Zone* ZoneList::FindNamedZone(int32_t x, int32_t y) const
{
    for (auto it = _zones.rbegin(); it != _zones.rend(); ++it) {
        const Zone& zone = **it;
        if (zone.enable && !zone.name.empty() && zone.Contains(x, y))
            return &zone;
    }
    return nullptr;
}

const Zone* ZoneList::FindPvpZone(int32_t x, int32_t y) const
{
    const Zone* disabled = nullptr;
    for (auto it = _zones.rbegin(); it != _zones.rend(); ++it) {
        const Zone& zone = **it;
        if (!zone.HasFlag(Zone::kPvp) || !zone.Contains(x, y))
            continue;
        if (zone.enable)
            return &zone;
        // Walking backwards, the last one seen is the first in the file.
        disabled = &zone;
    }
    return disabled;
}

// Unlike the named and PvP finders, this one does not look at the enable field.
const Zone* ZoneList::FindLastWithFlag(uint32_t flag, int32_t x, int32_t y) const
{
    for (auto it = _zones.rbegin(); it != _zones.rend(); ++it) {
        if ((*it)->HasFlag(flag) && (*it)->Contains(x, y))
            return it->get();
    }
    return nullptr;
}
