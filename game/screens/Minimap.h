#pragma once

#include "game/world/UpdatePacer.h"

#include "engine/renderer/QuadCommand.h"

#include <cstdint>
#include <vector>

class DialogItem;
class Entity;
class World;
struct ViewCamera;

// The HUD's minimap: the markers of the active objects within 3200 of the
// player's robot, on axes that turn with the view camera (forward up), at
// 0.01 virtual units per world unit around the item's centre. One minimap
// for the whole program; its lists keep their memory from frame to frame.
class Minimap {
public:
    // The entries of the render settings' "MapView" section, in order.
    enum Entry : int32_t {
        kMonster = 0,
        kPlayerRanger,
        kCity,
        kTeleport,
        kQuest,
        kScaner,
        kDeposit,
        kPlayerParty,
        kCityCrime,
        kPlayerClean,
        kPlayerCrime,
        kPlayerPirate,
    };
    static constexpr float kRadius = 3200.0f;
    static constexpr float kScale = 0.01f;

    struct Marker {
        Entry entry;
        // The marker's top-left corner in virtual units.
        float x;
        float y;
        uint32_t handle;
    };

    static Minimap& Instance();

    // The markers around the robot inside the item's rectangle. The item's
    // centre is taken at the first rebuild and kept.
    void Rebuild(const Entity& robot, World& world, const ViewCamera& camera, const DialogItem& item);
    // The entry that marks an entity for the player's robot; -1 none.
    static int32_t EntryOf(const Entity& entity, const Entity& robot);
    const std::vector<Marker>& GetMarkers() const { return _markers; }
    // The draw commands of the markers, made at the last rebuild.
    std::vector<engine::QuadCommand>& GetCommands() { return _commands; }
    UpdatePacer& GetPacer() { return _pacer; }
    // Forgets the centre and the lists (a new game view, the tests).
    void Reset();

private:
    std::vector<Marker> _markers;
    std::vector<engine::QuadCommand> _commands;
    std::vector<class Object*> _candidates;
    float _centre[2] = {};
    bool _hasCentre = false;
    UpdatePacer _pacer;
};
