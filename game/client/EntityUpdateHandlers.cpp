/*
 * Handles the server's entity updates on the client. Each handler reads its record from the queued
 * entry's stream, finds the entity it addresses and applies the change to the entity, the world's
 * layer grid, the interface or an item. Returning true consumes the entry, including when it is
 * dropped for a missing world, entity or body. Returning false keeps it queued, mostly while the
 * interface tracks the entity. ResolveEntity links the attempts of one entry: the first looks up
 * the server id and stores the entity's handle in the entry, and later ones use that handle. Walks
 * and object moves keep the layer grid's free-cell bit in step with where robots stand.
 */
#include "game/base/LogWriter.h"
#include "game/base/RandomRange.h"
#include "game/client/Client.h"
#include "game/base/ClientLog.h"
#include "game/client/EntityChangeFields.h"
#include "game/client/EntityMessages.h"
#include "game/client/UpdateHandlerSupport.h"
#include "game/model/Active.h"
#include "game/model/EntityStorage.h"
#include "game/model/Item.h"
#include "game/model/ItemPrototype.h"
#include "game/model/Person.h"
#include "game/model/PrototypesManager.h"
#include "game/model/Robot.h"
#include "game/model/RobotPrototype.h"
#include "game/model/LayerGrid.h"
#include "game/world/World.h"
#include "game/world/WorldManager.h"

#include "netkit/PeerInterface.h"

#include "engine/base/Log.h"

#include "engine/math/Vec2.h"

#include <cstring>

namespace {

// A prototype flag: the entity stands still for the server (a wreck, a
// building robot) and never walks.
constexpr uint32_t kFlagImmobile = 0x400;
// A layer-grid cell bit: nothing stands in the cell.
constexpr uint32_t kCellFree = 0x200;

// A null prototype counts as mobile.
bool IsImmobile(const EntityPrototype* prototype)
{
    return prototype && (prototype->GetFlags() & kFlagImmobile);
}

bool IsImmobile(const Entity& entity)
{
    return IsImmobile(entity.GetPrototype());
}

// Whether a first dispatch of a walk finds a robot parked (in a container or
// immobile) and not tracked: the walk is then dropped, as the handler would
// drop it, on what the index of server ids holds of the robot, without
// reading the robot (in a large world, memory far from everything else) or
// the rest of the message. False sends the walk down the handler's own path,
// as does an entry whose robot id the dispatch pass did not read.
bool IsWalkOfParkedRobot(const Client& client, const PacketQueueEntry& entry)
{
    // Only a first attempt is judged here. A retried walk already passed this test once, and its
    // robot is found by handle in ResolveEntity. Missing or released holder facts also fall back
    // to the handler.
    WorldManager* manager = GetWorldManager();
    EntityStorage::HolderFacts facts;
    if (entry.attempts > 1 || !manager
        || !manager->GetEntities().GetHolderFacts(static_cast<int32_t>(entry.addressedId), facts) || facts.released)
        return false;
    // A tracked robot is left to the handler, which keeps the walk queued instead of dropping it.
    return Kind::IsA(facts.kind, Kind::kRobot) && !client.interface.IsTrackedHandle(facts.handle)
           && (facts.contained || IsImmobile(facts.prototype));
}

void MarkCell(LayerGrid& grid, uint32_t cellX, uint32_t cellY, bool free)
{
    // GetCell gives null outside the grid, so nothing is marked there. Only the free bit changes,
    // and the cell's other bits are kept.
    if (uint32_t* cell = grid.GetCell(cellX, cellY))
        *cell = free ? (*cell | kCellFree) : (*cell & ~kCellFree);
}

// The layer-grid cell under a point; false outside the grid.
bool CellUnder(const LayerGrid& grid, float x, float y, int32_t& cellX, int32_t& cellY)
{
    // A grid with a cell size of zero has no cells, so no point lies in one.
    if (grid.GetCellSize() == 0)
        return false;
    uint16_t cx = 0;
    uint16_t cy = 0;
    grid.WorldToCell(engine::Vec2(x, y), cx, cy);
    cellX = cx;
    cellY = cy;
    // The unsigned casts also reject a negative cell.
    return static_cast<uint32_t>(cellX) < grid.GetCellsX() && static_cast<uint32_t>(cellY) < grid.GetCellsY();
}

Robot* PlayerRobot(const Client& client)
{
    Entity* robot = client.interface.GetRobot();
    return robot && robot->IsRobot() ? static_cast<Robot*>(robot) : nullptr;
}

// The weapon 118 and 122 address: the item of the id, or with id 0 the
// second-slot weapon of the player's robot on the side.
Item* FindWeapon(const Client& client, uint32_t itemId, bool side)
{
    Entity* entity = nullptr;
    if (itemId != 0) {
        entity = client.worldManager.FindEntityById(static_cast<int32_t>(itemId));
    } else if (Robot* robot = PlayerRobot(client)) {
        const std::vector<uint32_t>& slots = robot->GetSecondSlots();
        // Side true means slot 8 and false means slot 9, the same weapon slots ConsumeShot uses. A
        // slot list too short for the slot finds no weapon.
        const size_t slot = side ? 8 : 9;
        if (slot < slots.size())
            entity = ResolveEntityHandle(slots[slot], robot->GetWorld());
    }
    return entity && entity->IsItem() ? static_cast<Item*>(entity) : nullptr;
}

// One round of ammunition, or the weapon itself when the ammunition slot
// holds none of the kind the weapon takes.
void ConsumeShot(Robot& robot, bool side)
{
    // The ammunition slots pair with the weapons by side: 8 with 14, and 9 with 15.
    Item* weapon = robot.GetSlotItem(side ? 8 : 9);
    if (!weapon)
        return;
    Item* ammunition = robot.GetSlotItem(side ? 14 : 15);
    const ItemPrototype* weaponPrototype = weapon->GetItemPrototype();
    const ItemPrototype* ammunitionPrototype = ammunition ? ammunition->GetItemPrototype() : nullptr;
    // Ammunition is counted only when both prototypes are known and the weapon types match. An
    // empty ammunition slot, or one holding another weapon type, makes the weapon itself lose one.
    if (ammunitionPrototype && weaponPrototype
        && ammunitionPrototype->GetWeaponType() == weaponPrototype->GetWeaponType())
        ammunition->ConsumeOne();
    else
        weapon->ConsumeOne();
}

} // namespace

// On a first attempt the entity is looked up by server id and must be of classCode (0 accepts any
// class). An entity of the wrong class gives null and stores no handle. Later attempts skip both
// checks and return whatever the stored handle resolves to.
Entity* ResolveEntity(PacketQueueEntry& entry, uint32_t serverId, uint32_t classCode)
{
    if (entry.attempts <= 1) {
        WorldManager* manager = GetWorldManager();
        Entity* entity = manager ? manager->FindEntityById(static_cast<int32_t>(serverId)) : nullptr;
        if (!entity || (classCode != 0 && !entity->IsA(classCode)))
            return nullptr;
        // The handle, not the pointer: the entity may be destroyed while the
        // message waits.
        entry.scratch = static_cast<intptr_t>(entity->GetHandle());
        return entity;
    }
    return GetEntityByHandle(static_cast<uint32_t>(entry.scratch));
}

int32_t Client::GetServerPing() const
{
    // Gives -1 without a peer. Otherwise it returns the last ping of the peer's first system
    // address.
    if (!peer)
        return -1;
    return peer->GetLastPing(peer->GetSystemAddressFromIndex(0));
}

Handled Client::OnEnteredGame(PacketQueueEntry& entry)
{
    EnteredGameMessage message;
    if (!message.Read(entry.stream)) {
        engine::log("Game entered refused: the message is empty");
        return Handled::kRefused;
    }
    // Returning kRefused for a missing hero id leaves the connection state and the settings
    // unchanged.
    WriteLog(kClientLogFile, "<< Update: EnteredGame HeroId %d, size %4d\n", static_cast<int32_t>(message.heroId),
             SizeInBytes(entry));
    // Read whole before anything changes: settings cut short would leave a
    // game half entered on values nobody sent.
    GameSettings settings = worldManager.GetGameSettings();
    if (!settings.ReadFromStream(entry.stream)) {
        engine::log("Game entered refused: its game settings are cut short");
        return Handled::kRefused;
    }
    connectionState = 4;
    worldManager.GetGameSettings() = std::move(settings);
    interface.heroServerId = static_cast<int32_t>(message.heroId);
    interface.OnEnteredGame();

    // A robot held in a container that resolves to a location switches viewMode to 4. A container
    // of 0 or kNoContainer means the robot is not held.
    Entity* hero = interface.GetHero();
    Entity* robot = hero ? interface.GetRobot(hero) : nullptr;
    if (!robot || !robot->IsA(Kind::kActive))
        return Handled::kDone;
    const uint32_t holder = static_cast<Active*>(robot)->GetPlace().container;
    if (holder == 0 || holder == ItemPlace::kNoContainer)
        return Handled::kDone;
    if (Entity* location = ResolveEntityHandle(holder, robot->GetWorld()); location && location->IsLocation())
        interface.viewMode = 4;
    return Handled::kDone;
}

bool Client::OnCreatedEntity(PacketQueueEntry& entry)
{
    EntityCreatedMessage message;
    // A short body is consumed, not retried.
    if (!message.Read(entry.stream))
        return true;
    WriteLog(kClientLogFile, "<< Update: CreatedEntity id%8d pr:%4d\n", static_cast<int32_t>(message.serverId),
             static_cast<int32_t>(message.prototypeId));
    World* world = worldManager.GetCurrentWorld();
    if (!world) {
        WriteLog(kClientLogFile, "<< Update: CreatedEntity without a world dropped\n");
        return true;
    }
    const EntityPrototype* prototype =
        GetPrototypeOfKind(message.prototypeId, Kind::ToPrototype(Kind::kEntity));
    if (!prototype) {
        WriteLog(kClientLogFile, "<< Update: CreatedEntity of unknown prototype %u dropped\n", message.prototypeId);
        return true;
    }
    // The entity is created with id 0 and gets its server id before its state is read. A failed
    // read below deletes it again.
    Entity* entity = world->CreateEntity(prototype, 0);
    if (!entity)
        return true;
    entity->SetServerId(static_cast<int32_t>(message.serverId));
    if (!entity->ReadFromStream(entry.stream)) {
        // Half a state is no entity: the server's next message finds none.
        if (IsFileLogOn())
            WriteLog(kClientLogFile, "<< Update: CreatedEntity %s cut short, dropped\n", entity->DebugString().c_str());
        world->DeleteEntity(entity);
        return true;
    }
    // The event is sent only after the entity's state has been read whole.
    entity->HandleEvent(32, 0, 0);
    if (IsFileLogOn())
        WriteLog(kClientLogFile, "<< Update: CreatedEntity %s, size %4d\n", entity->DebugString().c_str(),
                 SizeInBytes(entry));
    return true;
}

bool Client::OnDeletedEntity(PacketQueueEntry& entry)
{
    EntityDeletedMessage message;
    if (!message.Read(entry.stream))
        return true;
    Entity* entity = ResolveEntity(entry, message.entityId, 0);
    if (!entity)
        return true;
    // Nothing behind this message finds the entity any more.
    if (entry.attempts <= 1)
        entity->SetServerId(-1);
    // On a retry the server id was already cleared on the first attempt, and the handle stored by
    // ResolveEntity still finds the entity.
    if (interface.IsTracked(entity))
        return false;
    if (IsFileLogOn())
        WriteLog(kClientLogFile, "<< Update: DeletedEntity %s, size %4d\n", entity->DebugString().c_str(),
                 SizeInBytes(entry));
    if (World* world = worldManager.GetCurrentWorld())
        world->DeleteEntity(entity);
    return true;
}

bool Client::OnChangedEntity(PacketQueueEntry& entry)
{
    EntityChangedMessage message;
    if (!message.Read(entry.stream))
        return true;
    Entity* entity = ResolveEntity(entry, message.entityId, 0);
    if (!entity)
        return true;
    // The result is ignored: fields applied before an early end stay applied, and the entry is
    // consumed either way.
    MakeEntityChangeChatTexts(*this, entry.stream, *entity);
    if (IsFileLogOn())
        WriteLog(kClientLogFile, "<< Update: ChangedEntity %s, size %4d\n", entity->DebugString().c_str(),
                 SizeInBytes(entry));
    return true;
}

bool Client::OnActiveVariableChanged(PacketQueueEntry& entry)
{
    VariableChangedMessage message;
    // The id may be read even when the rest of the body is short. Such an entity is resolved but
    // not changed.
    const bool complete = message.Read(entry.stream);
    Entity* entity = ResolveEntity(entry, message.entityId, 0);
    if (!entity || !complete)
        return true;
    // The value is set before the notice and the callback, so both see the new value. A non-Active
    // entity is only logged.
    if (entity->IsA(Kind::kActive)) {
        auto* active = static_cast<Active*>(entity);
        active->GetVariables().Set(message.nameHash, message.value);
        active->Notify(36, static_cast<intptr_t>(message.nameHash), message.value);
        active->OnVariableChanged(message.nameHash, message.value);
    }
    if (IsFileLogOn())
        WriteLog(kClientLogFile, "<< Update: ActiveVariableChanged %s, size %4d\n", entity->DebugString().c_str(),
                 SizeInBytes(entry));
    return true;
}

bool Client::OnObjectMoved(PacketQueueEntry& entry)
{
    ObjectMovedMessage message;
    const bool complete = message.Read(entry.stream);
    World* world = worldManager.GetCurrentWorld();
    // ResolveEntity runs only with a world, and only an Object passes the class check.
    Entity* entity = world ? ResolveEntity(entry, message.entityId, Kind::kObject) : nullptr;
    if (!entity || !complete)
        return true;
    // A tracked object keeps the move queued until it is no longer tracked.
    if (interface.IsTracked(entity))
        return false;
    auto* object = static_cast<Object*>(entity);
    LayerGrid& grid = world->GetLayerGrid();
    // Only a cell of the grid is a place in the world.
    if (message.cellX >= grid.GetCellsX() || message.cellY >= grid.GetCellsY()) {
        if (IsFileLogOn())
            WriteLog(kClientLogFile, "<< Update: ObjectMoved %s to a cell outside the world dropped\n",
                     entity->DebugString().c_str());
        return true;
    }
    engine::Vec3 position;
    // The object is placed at the cell's world point. Its height is half of its prototype's size,
    // negated below ground; for example, a size z of 4 gives z 2, or -2 below ground.
    grid.CellToWorld(message.cellX, message.cellY, position.x, position.y);
    const EntityPrototype* prototype = entity->GetPrototype();
    if (prototype && prototype->IsA(Kind::ToPrototype(Kind::kObject))) {
        const auto* objectPrototype = static_cast<const ObjectPrototype*>(prototype);
        position.z = objectPrototype->GetSize().z / 2.0f;
        if (prototype->GetFlags() & EntityPrototype::kFlagsBelowGround)
            position.z = -position.z;
    }
    // The old position is taken before the move so that the cell the robot leaves can be freed.
    const engine::Vec3 old = object->GetPosition();
    object->SetWorldPosition(position, false);
    // Only a mobile robot that is not contained holds a cell. The old cell is freed before the new
    // one is taken, so a move within one cell leaves it occupied.
    if (entity->IsRobot() && !entity->IsContained() && !IsImmobile(*entity)) {
        int32_t cellX = 0;
        int32_t cellY = 0;
        if (CellUnder(grid, old.x, old.y, cellX, cellY))
            MarkCell(grid, cellX, cellY, true);
        MarkCell(grid, message.cellX, message.cellY, false);
    }
    if (IsFileLogOn())
        WriteLog(kClientLogFile, "<< Update: ObjectMoved   %s, size %4d\n", entity->DebugString().c_str(),
                 SizeInBytes(entry));
    return true;
}

bool Client::OnMovedEntity(PacketQueueEntry& entry)
{
    World* world = worldManager.GetCurrentWorld();
    // A parked robot's walk is dropped before the message is read at all.
    if (world && IsWalkOfParkedRobot(*this, entry))
        return true;
    RobotWalkMessage message;
    const bool complete = message.Read(entry.stream);
    Entity* entity = world ? ResolveEntity(entry, message.entityId, Kind::kRobot) : nullptr;
    if (!entity)
        return true;
    if (interface.IsTracked(entity))
        return false;
    // These drops come after the tracked check, so a tracked robot's walk waits even when it would
    // then be dropped.
    if (entity->IsContained() || IsImmobile(*entity) || !complete)
        return true;
    auto* robot = static_cast<Robot*>(entity);

    Robot* player = PlayerRobot(*this);
    // Only the player's own robot sets the time of the last walk.
    if (robot == player)
        interface.lastWalkTime = gameClock;
    // With a nonzero view mode and an existing route, a walk of the player's robot rebuilds the
    // route and detaches an attached container.
    if (interface.viewMode != 0 && player && robot->GetServerId() == player->GetServerId() && interface.HasRoute()) {
        interface.BuildRoute();
        if (interface.GetContainer().GetState() == Container::kAttached)
            interface.GetContainer().RequestDetach(0);
    }

    LayerGrid& grid = world->GetLayerGrid();
    int32_t cellX = 0;
    int32_t cellY = 0;
    const engine::Vec3 position = robot->GetPosition();
    if (!CellUnder(grid, position.x, position.y, cellX, cellY)) {
        if (IsFileLogOn())
            WriteLog(kClientLogFile, "<< Update: MovedEntity %s outside the world dropped\n",
                     entity->DebugString().c_str());
        return true;
    }
    // Direction d adds kSteps[d]: 0 gives (0, +1), 2 gives (+1, 0), 4 gives (0, -1) and 6 gives
    // (-1, 0), and the odd directions are the diagonals between them. Directions 8 to 15 keep the
    // current cell.
    static constexpr int kSteps[8][2] = {{0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}};
    int32_t nextX = cellX;
    int32_t nextY = cellY;
    if (message.direction < 8) {
        nextX += kSteps[message.direction][0];
        nextY += kSteps[message.direction][1];
    }
    // A step off the grid would lead out of the world: the robot stays in
    // its cell.
    if (nextX < 0 || nextY < 0 || static_cast<uint32_t>(nextX) >= grid.GetCellsX()
        || static_cast<uint32_t>(nextY) >= grid.GetCellsY()) {
        nextX = cellX;
        nextY = cellY;
    }
    // Freeing first and then occupying leaves the cell taken when the robot stays put, whether it
    // was told to or its step was off the grid.
    MarkCell(grid, cellX, cellY, true);
    MarkCell(grid, nextX, nextY, false);

    PersonAction action;
    action.kind = PersonAction::kMove;
    // The action aims at the next cell's world point at the robot's current height, with the speed
    // as a float.
    grid.CellToWorld(nextX, nextY, action.a, action.b);
    action.c = position.z;
    action.d = 0.0f;
    action.e = static_cast<float>(message.speed);
    robot->SetAction(action);
    // While the robot is tracked, later messages about it return false and stay queued.
    interface.AddTrackedObject(robot);
    if (IsFileLogOn())
        WriteLog(kClientLogFile, "<< Update: MovedEntity   %s, size %4d\n", entity->DebugString().c_str(),
                 SizeInBytes(entry));
    return true;
}

bool Client::OnUsedWeapon(PacketQueueEntry& entry)
{
    WeaponUsedMessage message;
    const bool complete = message.Read(entry.stream);
    if (!worldManager.GetCurrentWorld()) {
        WriteLog(kClientLogFile, "<< Update: UsedWeapon without a world dropped\n");
        return true;
    }
    Robot* shooter = nullptr;
    // A shooter id of 0 means no robot fired, and the shot effect path below is used.
    if (message.shooterId != 0) {
        Entity* entity = ResolveEntity(entry, message.shooterId, Kind::kRobot);
        if (!entity)
            return true;
        if (interface.IsTracked(entity))
            return false;
        shooter = static_cast<Robot*>(entity);
    }
    // A short body is dropped only after the shooter checks, so a tracked shooter's message still
    // waits.
    if (!complete)
        return true;
    // Only the player's own robot uses up a round locally.
    if (shooter && shooter == PlayerRobot(*this))
        ConsumeShot(*shooter, message.side);

    const engine::Vec3 target(static_cast<float>(message.targetX), static_cast<float>(message.targetY),
                              static_cast<float>(message.targetZ));
    const auto* weapon = static_cast<const ItemPrototype*>(
        GetPrototypeOfKind(message.weaponPrototypeId, Kind::ToPrototype(Kind::kItem)));
    if (!weapon) {
        WriteLog(kClientLogFile, "<< Update: UsedWeapon of unknown weapon %u dropped\n", message.weaponPrototypeId);
        return true;
    }

    if (shooter) {
        PersonAction action;
        action.kind = PersonAction::kShoot;
        action.a = static_cast<float>(message.weaponPrototypeId);
        action.b = target.x;
        action.c = target.y;
        action.d = target.z;
        // The muzzle offset is scaled per axis. For example, muzzle (1, 2, 3) with scale (2, 2, 2)
        // gives (2, 4, 6). Without a robot prototype, e, f and g keep the action's defaults.
        if (const RobotPrototype* prototype = shooter->GetRobotPrototype()) {
            const engine::Vec3& muzzle = prototype->GetMuzzle(message.side ? 1 : 0);
            const engine::Vec3& scale = prototype->GetScale();
            action.e = muzzle.x * scale.x;
            action.f = muzzle.y * scale.y;
            action.g = muzzle.z * scale.z;
        }
        shooter->SetAction(action);
        interface.AddTrackedObject(shooter);
        weapon->PlaySoundEvent(1, shooter->GetPosition());
    } else if (weapon->GetShotEffect() != 0 && !settings.disableEffect) {
        if (World* world = worldManager.GetCurrentWorld()) {
            if (Entity* effect = world->CreateEntityById(weapon->GetShotEffect(), 0); effect && effect->IsObject()) {
                engine::Vec3 point = target;
                // The effect is raised by RandomDraw() * 100 / 32767, so a draw of 32767 lifts it
                // by 100.
                point.z += static_cast<float>(RandomDraw()) * 100.0f / 32767.0f;
                static_cast<Object*>(effect)->SetWorldPosition(point, true);
                effect->HandleEvent(9, 0, 0);
            }
        }
    }
    if (IsFileLogOn())
        WriteLog(kClientLogFile, "<< Update: UsedWeapon    %s, size %4d\n",
                 shooter ? shooter->DebugString().c_str() : "", SizeInBytes(entry));
    return true;
}

bool Client::OnDeathEntity(PacketQueueEntry& entry)
{
    EntityDeathMessage message;
    if (!message.Read(entry.stream))
        return true;
    Entity* entity = ResolveEntity(entry, message.entityId, Kind::kActive);
    if (!entity)
        return true;
    if (interface.IsTracked(entity))
        return false;
    // The entity is tracked only when it has an animation.
    entity->HandleEvent(6, 0, 0);
    if (static_cast<Active*>(entity)->GetAnimation() != 0)
        interface.AddTrackedObject(entity);
    if (IsFileLogOn())
        WriteLog(kClientLogFile, "<< Update: DeathEntity   %s, size %4d\n", entity->DebugString().c_str(),
                 SizeInBytes(entry));
    return true;
}

bool Client::OnReplaceEntity(PacketQueueEntry& entry)
{
    EntityReplacedMessage message;
    const bool complete = message.Read(entry.stream);
    Entity* entity = ResolveEntity(entry, message.entityId, Kind::kActive);
    if (!entity || !complete)
        return true;
    ItemPlace place = message.place;
    // A container of 0 or kNoContainer stays as it is. Any other server id becomes the container's
    // handle, and an unknown or non-Active container drops the message.
    if (place.container != 0 && place.container != ItemPlace::kNoContainer) {
        Entity* container = worldManager.FindEntityById(static_cast<int32_t>(place.container));
        if (!container || !container->IsA(Kind::kActive))
            return true;
        place.container = container->GetHandle();
    }
    entity->HandleEvent(22, reinterpret_cast<intptr_t>(&place), -1);
    // Moving the player's robot clears the route confirmation.
    if (entity == interface.GetRobot())
        interface.routeConfirmed = 0;
    if (IsFileLogOn())
        WriteLog(kClientLogFile, "<< Update: ReplaceEntity %s,  size %4d\n", entity->DebugString().c_str(),
                 SizeInBytes(entry));
    return true;
}

bool Client::OnMoveConfirm(PacketQueueEntry& entry)
{
    MoveConfirmMessage message;
    if (!message.Read(entry.stream))
        return true;
    // A confirm sets the route target with true. A reject offering a cell sets it with false, and
    // a reject without one only clears the pending walk answer.
    interface.SetRouteTarget(true, message.cellX, message.cellY);
    WriteLog(kClientLogFile, "<< Update: MoveConfirm,  size %4d\n", SizeInBytes(entry));
    return true;
}

bool Client::OnMoveReject(PacketQueueEntry& entry)
{
    MoveRejectMessage message;
    if (!message.Read(entry.stream))
        return true;
    if (message.hasTarget)
        interface.SetRouteTarget(false, message.cellX, message.cellY);
    else
        interface.walkAnswerPending = 0;
    WriteLog(kClientLogFile, "<< Update: MoveReject,  size %4d\n", SizeInBytes(entry));
    return true;
}

bool Client::OnWeaponReloaded(PacketQueueEntry& entry)
{
    WeaponReloadedMessage message;
    if (!message.Read(entry.stream))
        return true;
    // An unknown weapon is skipped, but the message is still consumed.
    if (Item* weapon = FindWeapon(*this, message.itemId, message.side))
        weapon->SetCooldown(0);
    WriteLog(kClientLogFile, "<< Update: WeaponReloaded,  size %4d\n", SizeInBytes(entry));
    return true;
}

// Turns a reload time in milliseconds into 40 ms ticks, less the ping. For example, a reload of
// 500 with a ping of 120 gives 380 ms, which is 9 ticks. A ping outside 1 to 999, such as the -1
// returned without a peer, is ignored. A positive remainder under 40 still gives one tick, and the
// count is capped at 0xFFFF.
uint16_t ReloadCooldownTicks(int32_t reloadMs, int32_t pingMs)
{
    // The server counted the reload from its own moment; the ping has
    // already passed of it.
    if (pingMs >= 1 && pingMs <= 999)
        reloadMs = reloadMs < pingMs ? 0 : reloadMs - pingMs;
    if (reloadMs <= 0)
        return 0;
    if (reloadMs < 40)
        return 1;
    const int32_t ticks = reloadMs / 40;
    return static_cast<uint16_t>(ticks > 0xFFFF ? 0xFFFF : ticks);
}

bool Client::OnAttackConfirm(PacketQueueEntry& entry)
{
    AttackConfirmMessage message;
    if (!message.Read(entry.stream))
        return true;
    Item* weapon = FindWeapon(*this, message.itemId, message.side);
    if (!weapon)
        return true;
    WriteLog(kClientLogFile, "<< Update: AttackConfirm, size %4d\n", SizeInBytes(entry));
    // The modifier-adjusted value is handed to ReloadCooldownTicks as milliseconds.
    const int32_t reload = Entity::ParamToInt(weapon->ApplyModifiers(44, 0.0, 1));
    weapon->SetCooldown(ReloadCooldownTicks(reload, GetServerPing()));
    // The pending weapon answer is cleared only when the weapon is found. Without it, the entry is
    // consumed and the flag stays set.
    interface.weaponAnswerPending = 0;
    return true;
}

bool Client::OnTeleportation(PacketQueueEntry& entry)
{
    RobotTeleportMessage message;
    const bool complete = message.Read(entry.stream);
    Entity* entity = ResolveEntity(entry, message.entityId, Kind::kRobot);
    if (!entity)
        return true;
    if (interface.IsTracked(entity))
        return false;
    if (entity->IsContained() || !complete)
        return true;
    // The world name is checked before it reaches StartTeleportation.
    if (!WorldManager::IsSafeFolderName(message.worldName)) {
        WriteLog(kClientLogFile, "<< Update: Teleportation to an unusable world name dropped\n");
        return true;
    }
    if (IsFileLogOn())
        WriteLog(kClientLogFile, "<< Update: Teleportation %s, size %4d\n", entity->DebugString().c_str(),
                 SizeInBytes(entry));
    // The start point is kept as the hero answer gives it: three 32-bit
    // values, here the two floats' bits and 0.
    int32_t start[3] = {};
    std::memcpy(&start[0], &message.startX, sizeof start[0]);
    std::memcpy(&start[1], &message.startY, sizeof start[1]);
    interface.StartTeleportation(message.worldName, start);
    // The connection state and the stop flag change only after the teleportation has started.
    connectionState = 3;
    stopFlag = true;
    return true;
}

namespace {

bool TeleportNotice(Client& client, PacketQueueEntry& entry, uint32_t entityId, int event, const char* what)
{
    // Shared by both teleport notices, which differ only in the event sent and the log text. A
    // tracked robot keeps the notice queued.
    Entity* entity = ResolveEntity(entry, entityId, Kind::kRobot);
    if (!entity)
        return true;
    if (client.interface.IsTracked(entity))
        return false;
    entity->HandleEvent(event, 0, 0);
    if (IsFileLogOn())
        WriteLog(kClientLogFile, "<< Update: %s %s, size %4d\n", what, entity->DebugString().c_str(),
                 SizeInBytes(entry));
    return true;
}

} // namespace

bool Client::OnTeleportationNotify(PacketQueueEntry& entry)
{
    TeleportNotifyMessage message;
    if (!message.Read(entry.stream))
        return true;
    return TeleportNotice(*this, entry, message.entityId, 12, "TeleportationNotify");
}

bool Client::OnTeleportHomeNotify(PacketQueueEntry& entry)
{
    TeleportHomeNotifyMessage message;
    if (!message.Read(entry.stream))
        return true;
    return TeleportNotice(*this, entry, message.entityId, 13, "TeleportHomeNotify");
}

bool Client::OnRobotStateChanged(PacketQueueEntry& entry)
{
    RobotStateChangedMessage message;
    const bool complete = message.Read(entry.stream);
    Entity* entity = ResolveEntity(entry, message.entityId, Kind::kRobot);
    if (!entity || !complete)
        return true;
    if (interface.IsTracked(entity))
        return false;
    // The state kind and the duration go to the robot as the event's two arguments.
    entity->HandleEvent(34, static_cast<intptr_t>(message.stateKind), static_cast<intptr_t>(message.duration));
    if (IsFileLogOn())
        WriteLog(kClientLogFile, "<< Update: RobotStateChanged   %s, size %4d\n", entity->DebugString().c_str(),
                 SizeInBytes(entry));
    return true;
}

bool Client::OnModifierInserted(PacketQueueEntry& entry)
{
    ModifierInsertedMessage message;
    if (!message.Read(entry.stream))
        return true;
    // Unlike an erase, an insertion for an item not yet present is dropped (it returns true), not
    // kept waiting.
    Entity* entity = worldManager.FindEntityById(static_cast<int32_t>(message.itemId));
    if (!entity || !entity->IsItem())
        return true;
    static_cast<Item*>(entity)->AddModifier(message.modifierId, message.levels);
    // The listeners hear 8 for an insertion and 9 for an erasure, each with the modifier's id.
    interface.NotifyModifierListeners(8, message.modifierId);
    return true;
}

bool Client::OnModifierErased(PacketQueueEntry& entry)
{
    ModifierErasedMessage message;
    if (!message.Read(entry.stream))
        return true;
    Entity* entity = worldManager.FindEntityById(static_cast<int32_t>(message.itemId));
    // The item may still be on its way: the message waits for it.
    if (!entity || !entity->IsItem())
        return false;
    static_cast<Item*>(entity)->RemoveModifier(message.modifierId, message.levels);
    interface.NotifyModifierListeners(9, message.modifierId);
    return true;
}
