/*
 * Reads the zone's own XML, then, when a Damage child is present, marks the zone as damaging and
 * reads its impact and energy.
 */
#include "game/world/InfluenceZone.h"

#include "game/base/XmlHelpers.h"

#include <tinyxml2.h>

void InfluenceZone::ReadXml(const tinyxml2::XMLElement& element)
{
    Zone::ReadXml(element);
    const tinyxml2::XMLElement* damage = element.FirstChildElement("Damage");
    if (!damage)
        return;
    flags |= kDamage;
    impact = ReadXmlAttributeFloat(damage, "Impact");
    energy = ReadXmlAttributeFloat(damage, "Energy");
}
