/*
 * Builds, once per call to Rebuild, the minimap's markers and their quad draw commands for the
 * player's robot. Rebuild takes the item's centre on its first call and gathers the actives in a
 * square 3200 each way around the robot. It drops those flagged off-map, disabled or invisible,
 * projects the rest onto the camera's flattened right and forward axes, keeps what lands inside
 * the item, and classifies each through EntryOf. A draw command is made only when a global client
 * exists, from that entry's marker style. Each rebuild and Reset clear the single instance's
 * lists, and Reset also forgets the centre.
 */
#include "game/screens/Minimap.h"

#include "game/client/Client.h"
#include "game/model/Active.h"
#include "game/model/AxisMath.h"
#include "game/model/Entity.h"
#include "game/model/EntityPrototype.h"
#include "game/model/Kind.h"
#include "game/model/Object.h"
#include "game/model/Robot.h"
#include "game/ui/DialogItem.h"
#include "game/world/ViewCamera.h"
#include "game/model/Nation.h"
#include "game/world/World.h"
#include "game/world/WorldManager.h"

namespace {

constexpr uint32_t kFlagNotOnMap = 0x10000;
constexpr uint32_t kFlagHidden = 0x400;
constexpr uint32_t kFlagPirateShape = 0x200;
constexpr uint32_t kParamDurability = 2;
constexpr uint32_t kParamLocationCrime = 512;

bool prototypeHas(const Entity& entity, uint32_t flags)
{
    // False when the entity has no prototype, so an entity without one never counts as flagged.
    return entity.GetPrototype() && entity.GetPrototype()->HasFlags(flags);
}

// Released, hidden, not an active, or broken.
bool isDisabled(const Entity& entity)
{
    return entity.IsReleased() || prototypeHas(entity, kFlagHidden) || !entity.IsA(Kind::kActive)
        || entity.GetParam(kParamDurability) < 1.0;
}

bool friendly(const Entity& robot, const Entity& other)
{
    const auto own = static_cast<int32_t>(robot.GetParam(Active::kParamNation));
    const auto theirs = static_cast<int32_t>(other.GetParam(Active::kParamNation));
    // The same nation is always friendly; otherwise the robot's own nation must exist and report
    // relation 2 towards the other's nation, else the result is false.
    if (own == theirs)
        return true;
    const Nation* nation = GetNation(own);
    return nation && nation->GetRelation(theirs) == 2;
}

} // namespace

Minimap& Minimap::Instance()
{
    static Minimap s_minimap;
    return s_minimap;
}

void Minimap::Reset()
{
    _markers.clear();
    _commands.clear();
    _candidates.clear();
    _hasCentre = false;
    _pacer = UpdatePacer();
}

int32_t Minimap::EntryOf(const Entity& entity, const Entity& robot)
{
    if (entity.IsRobot()) {
        const auto& unit = static_cast<const Robot&>(entity);
        if (unit.GetParty())
            return kPlayerParty;
        if (friendly(robot, entity)) {
            // A friendly robot's crime status picks its entry by index: status 2, for example,
            // gives kPlayerCrime, and a status outside 0..3 gives -1 and no marker.
            static constexpr Entry kByCrime[4] = {kPlayerRanger, kPlayerClean, kPlayerCrime, kPlayerPirate};
            const int32_t crime = unit.GetCrimeStatus();
            return crime >= 0 && crime < 4 ? kByCrime[crime] : -1;
        }
        return prototypeHas(entity, kFlagPirateShape) ? kPlayerPirate : kMonster;
    }
    if (entity.IsLocation())
        return static_cast<int32_t>(entity.GetParam(kParamLocationCrime)) < 1 ? kCity : kCityCrime;
    if (entity.IsA(Kind::kDeposit))
        return kDeposit;
    return -1;
}

void Minimap::Rebuild(const Entity& robot, World& world, const ViewCamera& camera, const DialogItem& item)
{
    // The centre is taken only once; later moves or resizes of the item do not shift the
    // projection until Reset.
    if (!_hasCentre) {
        _centre[0] = static_cast<float>(item.x) + static_cast<float>(item.w) / 2.0f;
        _centre[1] = static_cast<float>(item.y) + static_cast<float>(item.h) / 2.0f;
        _hasCentre = true;
    }
    // The lists are emptied on every call, so nothing from the previous frame survives even when
    // the robot is not an object.
    _markers.clear();
    _commands.clear();
    _candidates.clear();
    if (!robot.IsObject())
        return;
    const engine::Vec3 centre = static_cast<const Object&>(robot).GetPosition();
    world.GetActivesInRect(centre - engine::Vec3(kRadius, kRadius, 0.0f), centre + engine::Vec3(kRadius, kRadius, 0.0f),
                           _candidates);
    // The map turns with the camera, forward pointing up.
    engine::Vec3 right(camera.right[0], camera.right[1], 0.0f);
    engine::Vec3 forward(camera.forward[0], camera.forward[1], 0.0f);
    // Normalising after zeroing the vertical parts keeps the scale at 0.01 whatever the camera's
    // pitch.
    NormalizeVec3(right);
    NormalizeVec3(forward);

    Client* client = GlobalClient;
    for (Object* object : _candidates) {
        if (prototypeHas(*object, kFlagNotOnMap) || isDisabled(*object)
            || (object->IsRobot() && static_cast<Robot*>(object)->IsInvisible()))
            continue;
        const engine::Vec3 d = object->GetPosition() - centre;
        // Example: an object 1000 units along the camera's right and 500 along its forward lands
        // 10 right of and 5 above the centre.
        const float x = _centre[0] + kScale * right.dot(d);
        const float y = _centre[1] - kScale * forward.dot(d);
        // Half-open test: a point exactly on the item's right or bottom edge is dropped.
        if (!(static_cast<float>(item.x) <= x && x < static_cast<float>(item.x + item.w)
              && static_cast<float>(item.y) <= y && y < static_cast<float>(item.y + item.h)))
            continue;
        const int32_t entry = EntryOf(*object, robot);
        if (entry < 0)
            continue;
        // The marker is kept even without a client; only its draw command needs one.
        _markers.push_back({static_cast<Entry>(entry), x, y, object->GetHandle()});
        if (!client)
            continue;
        // The entry indexes the style table directly, so the table's order must match the Entry
        // values.
        MapMarkerStyle& style = client->renderSettings.mapMarkers[static_cast<size_t>(entry)];
        style.image.SetDialogRect(client->dialogManager, x, y, static_cast<float>(style.width),
                                  static_cast<float>(style.height));
        engine::QuadCommand command;
        // Only a successful draw yields a command, so the markers and the commands need not pair
        // up one to one.
        if (style.image.Draw(command))
            _commands.push_back(command);
    }
}
