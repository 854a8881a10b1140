#pragma once

#include "game/model/Zone.h"

#include <cstdint>
#include <memory>
#include <vector>

// A world's zones in file order, from the "Zones" element of its
// "World.xml", and the point queries of the HUD, the map, the interface and
// the robots.
class ZoneList {
public:
    // Replaces the zones with the element's "Zone" children whose "Type" is
    // "None" or "Influence" (others are skipped and count for nothing); a
    // null element leaves the list empty.
    void Load(const tinyxml2::XMLElement* zones);

    // The last enabled zone with a name that contains the point.
    const Zone* FindNamedZone(int32_t x, int32_t y) const;
    // The last zone with the flag that contains the point, enabled or not.
    const Zone* FindSafeZone(int32_t x, int32_t y) const { return FindLastWithFlag(Zone::kSafe, x, y); }
    const Zone* FindNoTeleportZone(int32_t x, int32_t y) const { return FindLastWithFlag(Zone::kNoTeleport, x, y); }
    const Zone* FindNoEnterGameZone(int32_t x, int32_t y) const { return FindLastWithFlag(Zone::kNoEnterGame, x, y); }
    const Zone* FindConstCrimeZone(int32_t x, int32_t y) const { return FindLastWithFlag(Zone::kConstCrime, x, y); }
    const Zone* FindNoRechargeZone(int32_t x, int32_t y) const { return FindLastWithFlag(Zone::kNoRecharge, x, y); }
    // The last enabled player-versus-player zone that contains the point;
    // without one, the first disabled one.
    const Zone* FindPvpZone(int32_t x, int32_t y) const;

    // The largest zone id read, at least 0.
    int32_t GetHighestId() const { return _highestId; }
    const std::vector<std::unique_ptr<Zone>>& GetZones() const { return _zones; }

private:
    const Zone* FindLastWithFlag(uint32_t flag, int32_t x, int32_t y) const;

    int32_t _highestId = 0;
    std::vector<std::unique_ptr<Zone>> _zones;
};
