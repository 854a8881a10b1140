#pragma once

#include "game/world/UpdatePacer.h"

#include "engine/math/Vec2.h"
#include "engine/renderer/QuadCommand.h"

#include <cstdint>
#include <vector>

class DialogItem;
struct GlobalMapInfo;

// The world map ("GlobalMap"): the current world's map picture scrolled
// around the player, the player's marker and heading, the world's quest
// marks and the party members. Its workers are in ScreenWorkers.h.

// The map point of a world point, relative to the picture's top-left
// corner: the picture is 1024 map pixels wide and high at any size, and one
// map pixel is 128 world units (y grows downwards on the map).
engine::Vec2 GlobalMapPoint(const GlobalMapInfo& map, float pictureWidth, float pictureHeight, float x, float y);

// Ticks between two party-position requests for a period in milliseconds:
// 0 (none are sent) for 0, 1 below 40, else one per 40 ms tick.
uint32_t PartyRequestTicks(float periodMs);

// The markers the map drew at its last rebuild, one list for the whole
// program whose memory stays from frame to frame.
struct GlobalMapMarker {
    // The entry of the render settings' "MapView" section.
    int32_t entry;
    // The marker's centre in virtual units.
    float x;
    float y;
};
class GlobalMapMarkers {
public:
    // The most markers one rebuild keeps.
    static constexpr size_t kRoom = 1024;

    static GlobalMapMarkers& Instance();

    const std::vector<GlobalMapMarker>& GetMarkers() const { return _markers; }
    std::vector<engine::QuadCommand>& GetCommands() { return _commands; }
    UpdatePacer& GetPacer() { return _pacer; }
    // Empties the lists, keeping their room.
    void Clear();
    // Adds a marker of the entry centred on (x, y); false when the lists are
    // full. Without a render context only the marker is kept.
    bool Add(int32_t entry, float x, float y);

private:
    GlobalMapMarkers();

    std::vector<GlobalMapMarker> _markers;
    std::vector<engine::QuadCommand> _commands;
    UpdatePacer _pacer;
};

// The open map view's scroll in virtual units and whether it is being
// dragged; false while no map view is open.
struct GlobalMapScroll {
    int32_t offsetX = 0;
    int32_t offsetY = 0;
    int32_t baseX = 0;
    int32_t baseY = 0;
    bool dragging = false;
};
bool GetGlobalMapScroll(const DialogItem& mapView, GlobalMapScroll& scroll);
