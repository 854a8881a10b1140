#pragma once

#include <cstdint>
#include <string>

namespace tinyxml2 {
class XMLElement;
}

// A rectangle of a world's map with rule flags, from a "Zone" element of the
// world's "World.xml". It covers x1 <= x < x2 and y1 <= y < y2.
class Zone {
public:
    // The flag attributes of a "Zone" element.
    enum Flag : uint32_t {
        kSafe = 0x1,
        kPvp = 0x2,
        kNoTeleport = 0x4,
        kNoEnterGame = 0x8,
        kConstCrime = 0x10,
        // An influence zone with a "Damage" element.
        kDamage = 0x20,
        kNoRecharge = 0x40,
        kFutBox = 0x80,
        kNoUseTeleportator = 0x100,
        kNoInitMonster = 0x200,
    };
    enum Type : int32_t {
        kTypeNone = 0,
        kTypeInfluence = 1,
    };

    virtual ~Zone() = default;

    // Id, name, flags (cleared first), enable and the corners; absent numbers
    // give 0, an absent name the empty one, an absent "Enable" keeps 1.
    virtual void ReadXml(const tinyxml2::XMLElement& element);

    bool Contains(int32_t x, int32_t y) const { return x1 <= x && x < x2 && y1 <= y && y < y2; }
    bool HasFlag(uint32_t flag) const { return (flags & flag) != 0; }

    uint32_t flags = 0;
    int32_t id = 0;
    int32_t type = kTypeNone;
    std::string name;
    int32_t x1 = 0;
    int32_t y1 = 0;
    int32_t x2 = 0;
    int32_t y2 = 0;
    uint8_t enable = 1;
};
