#pragma once

#include "game/model/EntityStorage.h"
#include "game/model/EntityWorld.h"
#include "game/model/Observers.h"
#include "game/model/ActivePositionDispatcher.h"
#include "game/world/UpdatePacer.h"
#include "game/render3d/FrameParams.h"
#include "game/model/LayerGrid.h"
#include "game/render3d/ModelInstance.h"
#include "game/world/QT.h"
#include "game/world/Terrain.h"
#include "game/world/ZoneList.h"

#include "engine/math/Vec3.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class Entity;
class LabelMask;
class EntityPrototype;
class Object;
class Robot;
class WorldManager;
struct ViewCamera;

// One location map: its world-local entity table (the passive entities) and
// the spatial indexes of its objects. Entities are created and deleted only
// through a world; global ones go into the world manager's table.
// The global-map data of "World.xml".
struct GlobalMapInfo {
    struct MapMark {
        int32_t type = 0;
        std::string name;
        int32_t x = 0;
        int32_t y = 0;
    };
    int32_t centerX = 512;
    int32_t centerY = 512;
    int32_t limitX1 = 0;
    int32_t limitY1 = 0;
    int32_t limitX2 = 1023;
    int32_t limitY2 = 1023;
    std::string mapFolder;
    std::vector<MapMark> marks;
};

// Final, so that calls through a World stay direct; the entities reach it
// through its EntityWorld face.
class World final : public Observers, public EntityWorld {
public:
    // A robot prototype flag: the robots the interface marks as party members.
    static constexpr uint32_t kFlagPartyRobot = 0x200;

    explicit World(WorldManager& manager);
    // The world behind an entity's world; null for null or another kind of
    // world.
    static World* From(EntityWorld* world) { return dynamic_cast<World*>(world); }
    static const World* From(const EntityWorld* world) { return dynamic_cast<const World*>(world); }
    // Deletes every live global entity through this world and empties the
    // global table, tells the observers (event 0), then destroys the local
    // table with the passive entities.
    ~World() override;

    // Makes an entity of the prototype in this world: table slot, start
    // values, handle, event 2 with the argument, event 37 to the world's
    // observers. Null without a prototype.
    Entity* CreateEntity(const EntityPrototype* prototype, intptr_t argument) override;
    // The same by prototype id (0: the default prototype); null, and logged,
    // for an id outside 0 to 3999 or an empty slot.
    Entity* CreateEntityById(int64_t prototypeId, intptr_t argument) override;
    // Event 4 to the entity, event 0 to its observers, event 38 to the
    // world's, then the entity is released: no lookup finds it, and its
    // table destroys it later. An entity already released is left alone.
    void DeleteEntity(Entity* entity) override;

    // Reads "World.xml" of the folder: the world's name and nation, the
    // terrain element, and beside the "World" element the zones and the
    // global map. A file that does not load changes nothing.
    bool LoadXml(const std::string& folderName);
    const std::string& GetWorldName() const { return _worldName; }
    const GlobalMapInfo& GetGlobalMap() const { return _globalMap; }
    GlobalMapInfo& GetGlobalMap() { return _globalMap; }
    int32_t GetWorldNation() const { return _worldNation; }
    bool UsesWorldNationOnly() const { return _useWorldNationOnly; }
    int32_t GetWorldMaxLevel() const { return _worldMaxLevel; }

    // The world's part of the 40 ms step around the view centre: the nearby
    // passive objects of the ticking kinds receive event 1. Their list is
    // rebuilt once the centre has moved 50 units along an axis since the
    // last rebuild.
    void Tick(const engine::Vec3& viewCentre, float viewDistanceFactor);
    const std::vector<Object*>& GetTickList() const { return _tickList; }

    WorldManager& GetManager() const { return _manager; }
    // The zones of "World.xml".
    ZoneList& GetZones() { return _zones; }
    const Zone* FindPvpZone(int32_t x, int32_t y) const override { return _zones.FindPvpZone(x, y); }
    const Terrain& GetTerrain() const { return _terrain; }
    Terrain& GetTerrain() { return _terrain; }

    // The view range for the client's view-distance factor (0 to 1), from
    // the terrain's cell size: 8750 at 0 up to 500 cells at 1.
    float GetViewRange(float viewDistanceFactor) const;
    // Asks the terrain for its mesh window (two view ranges across) around
    // the point, clamped to the layer grid.
    void UpdateTerrainWindow(float x, float y, float viewDistanceFactor);

    // Fills the local table from the passive-entities file (the path without
    // ".bin"), then gives every entity its handle (its position in the file
    // plus one) and this world, lets it register in the world and sends it
    // event 5. A missing file leaves the table empty; false then.
    bool LoadPassiveEntities(const std::string& path);
    // The second half of the load: the loaded entities get their handles and
    // this world, register in it, and then each receives event 5.
    void InitPassiveEntities();
    // Entities made in the local table since the last passive load began
    // (the client's count of passive entities).
    int32_t GetPassiveEntityCount() const { return _passiveEntityCount; }

    // The spatial indexes of an object: a passive one (prototype without the
    // global flag) in the quadtree, an active one in the position grid (a
    // robot of prototype flag 0x200 also in the set of such robots). The
    // quadtree's QTError passes on to the caller.
    void IndexAdd(Object* object) override;
    void IndexDel(Object* object) override;
    void IndexMove(Object* object, const engine::Vec3& position) override;
    QT& GetQuadtree() { return *_quadtree; }
    ActivePositionDispatcher& GetActivePositions() { return _activePositions; }
    const std::set<Robot*>& GetFlaggedRobots() const { return _flag200Robots; }
    // The robots players do not drive whose prototype sets the third flag
    // byte.
    const std::set<Robot*>& GetMarkedRobots() const { return _markedRobots; }

    // Gives a robot the items of its prototype's equipment list (a group
    // prototype): each item entry for any slot, drawn by its chance from the
    // shared generator, is created here and offered to the slots of its
    // class. False when the prototype names no list or the list is missing.
    bool EquipFromPrototype(Robot& robot) override;

    // The world's share of a frame, in the order the world view runs it:
    // PrepareFrame (view range and fog into the frame parameters, the
    // frustum, the passive culling when the camera moved, terrain requests),
    // DrawObjects (passive objects and static actives into the batches, one
    // draw per batch), CullObjects (visible actives, recomputed five times a
    // second or when the camera moved; true then), and in the game
    // PrepareOverlays after a recompute and DrawOverlays. The camera is the
    // in-game interface's; the sky colour becomes the fog colour.
    void PrepareFrame(const ViewCamera& camera, FrameParams& params, const float* skyColor = kDefaultSkyColor);
    void DrawObjects();
    bool CullObjects();
    // Clears the mask, then every visible active lays out its overlay.
    void PrepareOverlays(LabelMask* mask);
    void DrawOverlays();

    // The counts of the last frame, for the diagnostics display.
    struct FrameStatistics {
        int32_t passiveVisible = 0;
        int32_t passiveCandidates = 0;
        int32_t localEntities = 0;
        int32_t activeVisible = 0;
        int32_t activeCandidates = 0;
        int32_t passiveCulled = 0;
        int32_t activeCulled = 0;
    };
    const FrameStatistics& GetFrameStatistics() const { return _statistics; }
    // The visible objects in draw order.
    const std::multimap<int32_t, Object*>& GetVisiblePassives() const { return _visiblePassives; }
    const std::multimap<int32_t, Object*>& GetVisibleActives() const { return _visibleActives; }
    const std::vector<Object*>& GetVisibleStaticActives() const { return _staticActives; }

    static constexpr float kDefaultSkyColor[3] = {0.67999f, 0.67999f, 0.67999f};

    // Breadth-first path over the layer grid inside a window of 61 x 61
    // cells around the start (FindGridPath). Appends the cell centres (z 0)
    // from the target back towards the start, the start cell left out;
    // nothing when the target lies outside the window or cannot be reached.
    void FindPath(const engine::Vec3& start, const engine::Vec3& target, std::vector<engine::Vec3>& path);
    // The direction code from a's cell to b's (8 when not neighbours).
    int32_t GetGridDirection(const engine::Vec3& a, const engine::Vec3& b) const;
    // Searches the first n cells of the spiral around the point's cell for
    // a passable one (with a clear line from the point when asked, falling
    // back to any passable one). The point moves to the centre of the last
    // cell examined. n <= 0 finds nothing and leaves the point alone.
    bool FindFreeCellNear(engine::Vec3& point, int32_t n, bool needClearLine);
    // Samples the line from start towards target every step units from the
    // first distance on; every cell the samples enter must have the
    // clear-line bit. The output holds the last sample. A step <= 0 is not a
    // march: false.
    bool IsLineClear(const engine::Vec3& start, const engine::Vec3& target, engine::Vec3& out, float step,
                     float firstDistance);
    // x and y of the output become the centre of the point's cell.
    void SnapToGridCell(const engine::Vec3& point, engine::Vec3& out) const;
    // The robots whose oriented boxes the ray from start to end enters,
    // nearest first; returns the nearest hit's ray parameter, 0 without one.
    float PickObject(const engine::Vec3& start, const engine::Vec3& end, std::vector<Object*>& hits);
    // Appends the position grid's objects in the cells covering the
    // rectangle; returns the output's size.
    size_t GetActivesInRect(const engine::Vec3& lower, const engine::Vec3& upper,
                            std::vector<Object*>& out) const override;

private:
    float GroundHeightAt(float x, float y) const override { return _terrain.GetHeight(x, y); }

    WorldManager& _manager;
    ZoneList _zones;
    Terrain _terrain;
    int32_t _passiveEntityCount = 0;
    std::set<Robot*> _flag200Robots;
    std::set<Robot*> _markedRobots;
    GlobalMapInfo _globalMap;
    int32_t _worldNation = 3;
    bool _useWorldNationOnly = false;
    int32_t _worldMaxLevel = 0;
    std::string _worldName;
    std::vector<Object*> _tickList;
    engine::Vec3 _tickCentre;
    ActivePositionDispatcher _activePositions;
    std::unique_ptr<QT> _quadtree;

    // The frame's state, kept from frame to frame.
    struct Plane {
        engine::Vec3 normal;
        float offset = 0.0f;
    };
    // Whether a sphere lies wholly outside one of the five planes.
    bool OutsideFrustum(const engine::Vec3& centre, float radius) const;
    void CollectVisiblePassives();
    // Takes a deleted entity out of the frame's lists.
    void ForgetVisible(const Entity* entity);

    float _camera[17] = {};
    bool _cameraChanged = false;
    Plane _planes[5];
    engine::Vec3 _viewPoint;
    engine::Vec3 _eye;
    float _viewRange = 0.0f;
    float _queryLower[2] = {};
    float _queryUpper[2] = {};
    const float* _viewMatrix = nullptr;
    std::multimap<int32_t, Object*> _visiblePassives;
    std::multimap<int32_t, Object*> _visibleActives;
    std::vector<Object*> _staticActives;
    UpdatePacer _staticPacer;
    UpdatePacer _cullPacer;
    UpdatePacer _purgePacer;
    FrameStatistics _statistics;
};
