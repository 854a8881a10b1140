/*
 * Fills a Zone from one XML element: integer attributes give the id and the four corners, the
 * "Name" text gives the name, each flag attribute that reads as nonzero sets its bit, and "Enable"
 * gives an on/off byte. The flags are rebuilt from zero on every call, so no bit survives from an
 * earlier read.
 */
#include "game/model/Zone.h"

#include "game/base/XmlHelpers.h"
#include "game/base/ToolkitStrings.h"

#include <tinyxml2.h>

namespace {

struct FlagAttribute {
    const char* name;
    uint32_t flag;
};

// Each attribute name maps to one bit. kDamage has no entry here, so ReadXml never sets it, and
// the reset of flags clears it along with the rest.
constexpr FlagAttribute kFlagAttributes[] = {
    {"Safe", Zone::kSafe},
    {"Pvp", Zone::kPvp},
    {"NoTeleport", Zone::kNoTeleport},
    {"NoEnterGame", Zone::kNoEnterGame},
    {"ConstCrime", Zone::kConstCrime},
    {"NoRecharge", Zone::kNoRecharge},
    {"FutBox", Zone::kFutBox},
    {"NoUseTeleportator", Zone::kNoUseTeleportator},
    {"NoInitMonster", Zone::kNoInitMonster},
};

} // namespace

void Zone::ReadXml(const tinyxml2::XMLElement& element)
{
    id = ReadXmlAttributeInt(&element, "Id");
    const char* text = element.Attribute("Name");
    name = text ? text : "";
    flags = 0;
    for (const FlagAttribute& attribute : kFlagAttributes) {
        if (ReadXmlAttributeInt(&element, attribute.name) != 0)
            flags |= attribute.flag;
    }
    // Only a number 0 disables; text that is not a number leaves the zone on.
    int32_t enabled = 1;
    ParseInts(element.Attribute("Enable"), &enabled, 1);
    // Any nonzero number is stored as 1. For example, "Enable" set to -3 or to 7 both give enable
    // 1.
    enable = enabled != 0 ? 1 : 0;
    x1 = ReadXmlAttributeInt(&element, "X1");
    y1 = ReadXmlAttributeInt(&element, "Y1");
    x2 = ReadXmlAttributeInt(&element, "X2");
    y2 = ReadXmlAttributeInt(&element, "Y2");
}
