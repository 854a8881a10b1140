#include "game/world/World.h"

#include "game/model/Entity.h"
#include "game/model/EntityPrototype.h"
#include "game/model/GroupPrototype.h"
#include "game/model/Item.h"
#include "game/model/ItemPlace.h"
#include "game/model/ItemPrototype.h"
#include "game/model/Kind.h"
#include "game/model/Object.h"
#include "game/model/PrototypesManager.h"
#include "game/model/Robot.h"
#include "game/model/RobotPrototype.h"
#include "game/model/SubjectEvents.h"
#include "game/base/RandomRange.h"
#include "game/base/XmlHelpers.h"
#include "game/render3d/FileBuffer.h"
#include "game/world/WorldManager.h"

#include "engine/base/Log.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

World::World(WorldManager& manager)
    : _manager(manager)
    , _quadtree(std::make_unique<QT>())
{
    _activePositions.Bind(&_layerGrid);
    _groundUsed = _terrain.GetUsedFlag();
}

World::~World()
{
    EntityStorage& global = _manager.GetEntities();
    for (size_t i = 0; i < global.GetSize(); ++i) {
        Entity* entity = global.GetAt(i);
        if (entity && !entity->IsReleased())
            DeleteEntity(entity);
    }
    global.ReleasePending();
    global.Clear();
    _visiblePassives.clear();
    _visibleActives.clear();
    _staticActives.clear();
    _quadtree.reset();
    _activePositions.Clear();
    Notify(kSubjectDestroyed, reinterpret_cast<intptr_t>(this), 0);
}

Entity* World::CreateEntity(const EntityPrototype* prototype, intptr_t argument)
{
    if (!prototype) {
        engine::log("World: an entity without a prototype is not created");
        return nullptr;
    }
    std::unique_ptr<Entity> instance = prototype->CreateInstance();
    Entity* entity = instance.get();
    entity->SetWorld(this);
    uint32_t handle = 0;
    if (prototype->HasFlags(EntityPrototype::kFlagGlobal))
        handle = (_manager.GetEntities().Insert(std::move(instance)) + 1) | EntityStorage::kGlobalBit;
    else {
        handle = _entities.Insert(std::move(instance)) + 1;
        ++_passiveEntityCount;
    }
    prototype->ApplyTo(*entity, argument);
    entity->SetHandle(handle);
    entity->HandleEvent(kEntityCreated, argument, 0);
    Notify(kWorldEntityCreated, reinterpret_cast<intptr_t>(entity), 0);
    return entity;
}

Entity* World::CreateEntityById(int64_t prototypeId, intptr_t argument)
{
    const EntityPrototype* prototype = GetPrototypeOrDefault(prototypeId);
    if (!prototype) {
        engine::log("World: no prototype %lld to create an entity from", static_cast<long long>(prototypeId));
        return nullptr;
    }
    return CreateEntity(prototype, argument);
}

void World::DeleteEntity(Entity* entity)
{
    if (!entity || entity->IsReleased())
        return;
    const uint32_t handle = entity->GetHandle();
    entity->HandleEvent(kEntityDeleted, 0, 0);
    entity->Notify(kSubjectDestroyed, reinterpret_cast<intptr_t>(entity), 0);
    Notify(kWorldEntityDeleted, reinterpret_cast<intptr_t>(entity), 0);
    entity->SetFlags(entity->GetFlags() | Entity::kFlagReleased);
    ForgetVisible(entity);
    if (handle == 0)
        return;
    if (handle & EntityStorage::kGlobalBit)
        _manager.GetEntities().QueueRelease((handle & ~EntityStorage::kGlobalBit) - 1);
    else
        _entities.QueueRelease(handle - 1);
}

namespace {

bool IsActive(const Object& object)
{
    return object.GetPrototype() && object.GetPrototype()->HasFlags(EntityPrototype::kFlagGlobal);
}

// The robot set an object belongs in: the set of player-flagged robots, the
// set of marked ones, or none.
std::set<Robot*>* RobotSetOf(Object& object, std::set<Robot*>& flagged, std::set<Robot*>& marked)
{
    if (object.KindCode() != Kind::kRobot || !object.GetPrototype())
        return nullptr;
    if (object.GetPrototype()->HasFlags(World::kFlagPartyRobot))
        return &flagged;
    const RobotPrototype* prototype = static_cast<Robot&>(object).GetRobotPrototype();
    return prototype && prototype->GetThirdFlag() != 0 ? &marked : nullptr;
}

} // namespace

void World::IndexAdd(Object* object)
{
    if (!IsActive(*object)) {
        _quadtree->Add(object);
        return;
    }
    if (std::set<Robot*>* robots = RobotSetOf(*object, _flag200Robots, _markedRobots))
        robots->insert(static_cast<Robot*>(object));
    _activePositions.Add(object);
}

void World::IndexDel(Object* object)
{
    if (!IsActive(*object)) {
        _quadtree->Del(object);
        return;
    }
    if (std::set<Robot*>* robots = RobotSetOf(*object, _flag200Robots, _markedRobots))
        robots->erase(static_cast<Robot*>(object));
    _activePositions.Del(object);
}

namespace {

// The slots an equipped item of the class is offered to, in order.
std::vector<int> EquipmentSlots(int32_t itemClass)
{
    switch (itemClass) {
    case 1: return {8, 9};
    case 2: return {4, 5, 6, 7};
    case 3: return {10, 11, 12};
    case 4: return {0, 1};
    case 5: return {2, 3};
    case 8: return {20, 21};
    default: return {};
    }
}

constexpr float kDrawMaximum = 32767.0f;

} // namespace

bool World::EquipFromPrototype(Robot& robot)
{
    const RobotPrototype* prototype = robot.GetRobotPrototype();
    if (!prototype || prototype->GetEquipment() == 0)
        return false;
    const auto* list = GetPrototypeAs<GroupPrototype>(prototype->GetEquipment());
    if (!list) {
        engine::log("World: equipment list %d of robot prototype %d is no group prototype",
                    prototype->GetEquipment(), prototype->GetId());
        return false;
    }
    for (const GroupMember& entry : list->GetMembers()) {
        // Id 0 stands for the default prototype, as everywhere in data.
        const auto* itemPrototype = GetPrototypeAs<ItemPrototype>(entry.prototypeId);
        if (!itemPrototype)
            continue;
        // Every item entry uses up one draw, also one for a fixed slot.
        const float r = static_cast<float>(RandomDraw()) / kDrawMaximum;
        if (r > entry.Chance() || entry.amount != ItemPlace::kAnySlot)
            continue;
        Entity* created = CreateEntity(itemPrototype, static_cast<int8_t>(entry.fourth));
        if (!created || !created->IsItem())
            continue;
        for (int slot : EquipmentSlots(itemPrototype->GetSlotCategory())) {
            if (robot.DropItemToSlot(static_cast<Item*>(created), slot))
                break;
        }
    }
    return true;
}

void World::IndexMove(Object* object, const engine::Vec3& position)
{
    if (!IsActive(*object)) {
        // A move has no caller that could recover: the object stays in the
        // node it was in, and the fault is logged.
        try {
            _quadtree->Move(object, position.x, position.y);
        } catch (const QTError& error) {
            engine::log("World: %s", error.what());
        }
    } else
        _activePositions.Move(object, position);
}

namespace {

// A decimal scan: text that does not start with a number, or no attribute,
// gives 0.
int32_t DecimalAttribute(const tinyxml2::XMLElement* element, const char* name)
{
    const char* text = element ? element->Attribute(name) : nullptr;
    return text ? static_cast<int32_t>(std::strtol(text, nullptr, 10)) : 0;
}

constexpr float kTickRebuildDistance = 50.0f;
constexpr float kTickHalfSideLimit = 7000.0f;

bool Ticks(const Object& object)
{
    switch (object.KindCode()) {
    case Kind::kActive:
    case Kind::kEffect:
    case Kind::kFlare:
    case Kind::kLight:
    case Kind::kEmitter:
    case Kind::kPerson:
        return true;
    default:
        return false;
    }
}

} // namespace

bool World::LoadXml(const std::string& folderName)
{
    tinyxml2::XMLDocument document;
    if (!LoadXmlDocument(document, WorldManager::MakeWorldPath(folderName.c_str(), "World.xml")))
        return false;
    if (const tinyxml2::XMLElement* root = document.FirstChildElement("World")) {
        const tinyxml2::XMLElement* name = root->FirstChildElement("WorldName");
        const char* text = name ? name->Attribute("Name") : nullptr;
        _worldName = text ? text : "";
        if (const tinyxml2::XMLElement* nation = root->FirstChildElement("WorldNation")) {
            _worldNation = DecimalAttribute(nation, "Nation");
            _useWorldNationOnly = DecimalAttribute(nation, "UseWorldNationOnly") != 0;
            _worldMaxLevel = DecimalAttribute(nation, "WorldMaxLvl");
        }
        _terrain.ReadXml(root->FirstChildElement("Terrain"));
    }
    // Both sit beside "World", directly under the document.
    if (const tinyxml2::XMLElement* zones = document.FirstChildElement("Zones"))
        _zones.Load(zones);
    if (const tinyxml2::XMLElement* map = document.FirstChildElement("GlobalMap")) {
        // A missing "Center" or "Limit" keeps the defaults.
        if (const tinyxml2::XMLElement* center = map->FirstChildElement("Center")) {
            _globalMap.centerX = DecimalAttribute(center, "X");
            _globalMap.centerY = DecimalAttribute(center, "Y");
        }
        if (const tinyxml2::XMLElement* limit = map->FirstChildElement("Limit")) {
            _globalMap.limitX1 = DecimalAttribute(limit, "X1");
            _globalMap.limitY1 = DecimalAttribute(limit, "Y1");
            _globalMap.limitX2 = DecimalAttribute(limit, "X2");
            _globalMap.limitY2 = DecimalAttribute(limit, "Y2");
        }
        if (const tinyxml2::XMLElement* marks = map->FirstChildElement("Marks")) {
            for (const tinyxml2::XMLElement* mark = marks->FirstChildElement("Mark"); mark;
                 mark = mark->NextSiblingElement("Mark")) {
                const char* markName = mark->Attribute("Name");
                _globalMap.marks.push_back({DecimalAttribute(mark, "Type"), markName ? markName : "",
                                            DecimalAttribute(mark, "X"), DecimalAttribute(mark, "Y")});
            }
        }
    }
    _globalMap.mapFolder = "worlds/" + folderName + "/map";
    return true;
}

void World::Tick(const engine::Vec3& centre, float viewDistanceFactor)
{
    const engine::Vec3 moved = centre - _tickCentre;
    if (std::fabs(moved.x) >= kTickRebuildDistance || std::fabs(moved.y) >= kTickRebuildDistance
        || std::fabs(moved.z) >= kTickRebuildDistance) {
        const float half = std::min(GetViewRange(viewDistanceFactor), kTickHalfSideLimit);
        std::vector<Object*> found;
        _quadtree->Query({centre.x - half, centre.y - half, 0.0f}, {centre.x + half, centre.y + half, 0.0f}, found);
        _tickList.clear();
        for (Object* object : found) {
            if (Ticks(*object))
                _tickList.push_back(object);
        }
        _tickCentre = centre;
    }
    // A deleted local entity keeps its memory until the world goes; it gets
    // no more ticks.
    for (Object* object : _tickList) {
        if (!object->IsReleased())
            object->HandleEvent(kEntityTick, 0, 0);
    }
}

float World::GetViewRange(float viewDistanceFactor) const
{
    constexpr float kNearest = 8750.0f;
    return viewDistanceFactor * (static_cast<float>(_terrain.GetCellSize() * 500) - kNearest) + kNearest;
}

void World::UpdateTerrainWindow(float x, float y, float viewDistanceFactor)
{
    const int32_t cell = _terrain.GetCellSize();
    const int32_t size = static_cast<int32_t>(2.0f * GetViewRange(viewDistanceFactor)) / cell;
    const float left = static_cast<float>(_layerGrid.GetOriginX());
    const float bottom = static_cast<float>(_layerGrid.GetOriginY());
    const float clampedX = std::clamp(x, left, left + static_cast<float>(_layerGrid.GetWidth()));
    const float clampedY = std::clamp(y, bottom, bottom + static_cast<float>(_layerGrid.GetHeight()));
    uint16_t cellX = 0;
    uint16_t cellY = 0;
    _layerGrid.WorldToCell({clampedX, clampedY}, cellX, cellY);
    // Cells count from the layer grid's origin, samples from the heightmap's:
    // a grid that starts elsewhere (the sample world's) is moved onto the map.
    // The origin is the world file's, anywhere in the int range: the sample
    // is computed in 64 bits, and one far beyond the map is taken at a
    // distance where the window is just as empty.
    const auto sample = [cell](int32_t origin, uint16_t gridCell) {
        constexpr int64_t kFarOff = int64_t{1} << 30;
        const int64_t offset = int64_t{origin} - static_cast<int64_t>(Terrain::kOrigin);
        return static_cast<int32_t>(std::clamp((offset + int64_t{gridCell} * 200) / cell, -kFarOff, kFarOff));
    };
    _terrain.RequestMesh(sample(_layerGrid.GetOriginX(), cellX), sample(_layerGrid.GetOriginY(), cellY), size);
}

void World::ForgetVisible(const Entity* entity)
{
    // A global entity is destroyed at the end of the tick, before the next
    // recompute of the visible maps would drop it.
    const auto drop = [entity](std::multimap<int32_t, Object*>& map) {
        std::erase_if(map, [entity](const auto& entry) { return entry.second == entity; });
    };
    drop(_visiblePassives);
    drop(_visibleActives);
    std::erase_if(_staticActives, [entity](const Object* object) { return object == entity; });
}

namespace {

// A file's entities lie apart in memory, more of them than the caches hold,
// and each pass of a load reads every one: asking for the memory of one a
// few places ahead hides most of the wait for it.
constexpr size_t kPrefetchAhead = 24;
constexpr size_t kCacheLine = 64;

// The first `bytes` of the entity (at least one line), when there is one;
// for writing, when the pass will write them.
template <bool kForWriting>
void PrefetchEntity(const Entity* entity, size_t bytes)
{
    if (!entity)
        return;
    const char* base = reinterpret_cast<const char*>(entity);
    for (size_t offset = 0; offset < bytes; offset += kCacheLine)
        __builtin_prefetch(base + offset, kForWriting ? 1 : 0);
}

} // namespace

bool World::LoadPassiveEntities(const std::string& path)
{
    FileBuffer file;
    const bool loaded = file.Load(path + ".bin");
    if (loaded)
        _entities.Load(file);
    file.Free();
    InitPassiveEntities();
    return loaded;
}

void World::InitPassiveEntities()
{
    _passiveEntityCount = 0;
    // Entities that registering or event 5 creates are not loaded ones.
    const size_t loadedCount = _entities.GetSize();
    // The quadtree takes the whole file's objects in one go.
    _quadtree->BeginDeferredAdds(loadedCount);
    for (size_t i = 0; i < loadedCount; ++i) {
        PrefetchEntity<true>(_entities.GetAt(i + kPrefetchAhead), sizeof(Object));
        // The grid's cells lie far apart too; by now the entity's position
        // has arrived.
        if (Entity* ahead = _entities.GetAt(i + kPrefetchAhead / 3); ahead && ahead->IsObject()) {
            const Object& object = static_cast<const Object&>(*ahead);
            if (IsActive(object))
                _activePositions.PrefetchCell(object.GetPosition());
        }
        Entity* entity = _entities.GetAt(i);
        if (!entity)
            continue;
        entity->SetHandle(static_cast<uint32_t>(i + 1));
        entity->SetWorld(this);
        // An entity whose box fits no quadtree node stays out of the index;
        // the rest of the file still loads.
        try {
            entity->RegisterInWorld();
        } catch (const QTError& error) {
            engine::log("World: passive entity %zu left out of the index: %s", i + 1, error.what());
        }
    }
    _quadtree->EndDeferredAdds();
    for (size_t i = 0; i < loadedCount; ++i) {
        PrefetchEntity<false>(_entities.GetAt(i + kPrefetchAhead), 1);
        Entity* entity = _entities.GetAt(i);
        if (!entity)
            continue;
        ++_passiveEntityCount;
        entity->HandleEvent(kEntityLoaded, 0, 0);
    }
}
