/*
 * Keeps the player's view state: a hero handle that resolves to live entities, a list of tracked
 * entity handles, the observed changes, and counters for each pass. GetRobot finds the robot
 * through the hero's place container. The party-flag methods walk the flagged robots of that
 * robot's world, so they do nothing until a hero handle is set and that hero holds a robot. Reset
 * returns the lists, the hero, the marker and the camera to their starting state. The tracked list
 * shrinks only in UpdateTrackedObjects, and only when the view mode is nonzero.
 */
#include "game/ui/Interface.h"

#include "game/model/Active.h"
#include "game/model/Entity.h"
#include "game/model/EntityPrototype.h"
#include "game/model/Observer.h"
#include "game/model/Person.h"
#include "game/model/Robot.h"
#include "game/world/World.h"
#include "game/world/WorldManager.h"

#include <algorithm>

Interface::Interface()
    : _container(*this)
{
}

Interface::~Interface() = default;

bool Interface::IsInReach(const Entity* entity) const
{
    // Only objects with a static prototype qualify; a null entity or prototype is out of reach
    // rather than an error.
    if (!entity || !entity->GetPrototype() || !entity->GetPrototype()->HasFlags(EntityPrototype::kFlagStatic)
        || !entity->IsObject())
        return false;
    if (entity->IsLocation())
        return true;
    // Anything else is in reach only near the player's robot, and this
    // interface places no robot in the world.
    return false;
}

Entity* Interface::GetHero() const
{
    return GetEntityByHandle(_heroHandle);
}

Entity* Interface::GetRobot(const Entity* hero) const
{
    if (!hero)
        hero = GetHero();
    if (!hero || hero->IsReleased() || !hero->IsA(Kind::kActive))
        return nullptr;
    // The hero's place container holds the handle of the robot it is in; both 0 and 0xFFFFFFFF
    // mean none, so either yields null without a lookup.
    const uint32_t robot = static_cast<uint32_t>(static_cast<const Active*>(hero)->GetPlace().container);
    if (robot == 0 || robot == 0xFFFFFFFFu)
        return nullptr;
    return GetEntityByHandle(robot);
}

void Interface::OnObservedChange(const ObserverRecord* record, Observer* observer, int event)
{
    // A null record is stored with a zero payload, so every call adds exactly one entry.
    _observedChanges.push_back({observer, event, record ? record->a : 0, record ? record->b : 0});
}

void Interface::Reset()
{
    ++resetCalls;
    _container.Reset();
    _observedChanges.clear();
    _tracked.clear();
    partyMarkers.clear();
    _heroHandle = 0;
    heroServerId = 0;
    targetMarker = nullptr;
    // The camera is rebuilt from its defaults before the fixed values are set; LookAt runs last,
    // aiming at the origin from the eye just placed.
    camera = ViewCamera();
    camera.firstValue = 79.2f;
    camera.fieldOfView = 60.0f;
    camera.eye[1] = -200.0f;
    camera.eye[2] = 375.0f;
    const float origin[3] = {};
    camera.LookAt(origin);
}

void Interface::Update(float dt)
{
    ++updateCalls;
    lastUpdateTime = dt;
    skyTransitionTime += dt;
}

void Interface::UpdateTrackedObjects()
{
    ++updateTrackedObjectsCalls;
    // With no game view the list is left untouched, so handles added meanwhile survive until a
    // view is active.
    if (viewMode == 0)
        return;
    // Returns true to drop a handle. For example, a person with action kStand and animation 1 is
    // dropped, while the same person with animation 3 stays tracked.
    std::erase_if(_tracked, [](uint32_t handle) {
        const Entity* entity = GetEntityByHandle(handle);
        if (!entity || !entity->IsA(Kind::kActive))
            return true;
        const int32_t animation = static_cast<const Active*>(entity)->GetAnimation();
        const bool resting = animation == 0 || animation == 1;
        if (entity->IsA(Kind::kPerson)) {
            const int32_t action = static_cast<const Person*>(entity)->GetAction().kind;
            return action == PersonAction::kKeepWalking || (action == PersonAction::kStand && resting);
        }
        return resting;
    });
}

void Interface::AddTrackedObject(Entity* entity)
{
    // Null and duplicate entities are ignored, so each handle appears at most once.
    if (entity && !IsTracked(entity))
        _tracked.push_back(entity->GetHandle());
}

bool Interface::IsTracked(const Entity* entity) const
{
    return entity && std::find(_tracked.begin(), _tracked.end(), entity->GetHandle()) != _tracked.end();
}

void Interface::StartTeleportation(const std::string& world, const float point[3])
{
    ++teleportCalls;
    teleportWorld = world;
    for (int i = 0; i < 3; ++i)
        teleportPoint[i] = point[i];
}

void Interface::SetRouteTarget(bool confirmed, uint16_t cellX, uint16_t cellY)
{
    // The request flag clears on every answer, even one with a 0 coordinate, which keeps the
    // previous target.
    moveRequestPending = 0;
    if (cellX == 0 || cellY == 0)
        return;
    routeTargetX = cellX;
    routeTargetY = cellY;
    // An unconfirmed answer still changes the target and rebuilds the route; only routePending
    // depends on the confirmation.
    BuildRoute();
    if (confirmed)
        routePending = 1;
}

void Interface::NotifyModifierListeners(int event, int32_t argument)
{
    modifierNotices.emplace_back(event, argument);
}

namespace {

// The persons of the player's robot's world that players drive.
template <typename Action>
void ForEachPartyRobot(const Interface& interface, const Action& action)
{
    const Entity* robot = interface.GetRobot();
    if (!robot || !robot->GetWorld())
        return;
    // The player's own robot is among them when its world lists it as flagged; each call gets the
    // listed robot and the player's robot.
    for (Robot* other : robot->GetWorld()->GetFlaggedRobots())
        action(*other, *robot);
}

} // namespace

void Interface::MarkOwnPartyFlag()
{
    // The own robot is set directly first, then every flagged robot sharing its display name; the
    // name pass's result is discarded.
    if (Entity* robot = GetRobot(); robot && robot->IsRobot())
        static_cast<Robot*>(robot)->SetParty(true);
    MarkPartyFlagByName(1);
}

bool Interface::MarkPartyFlagByName(uint8_t value)
{
    bool any = false;
    ForEachPartyRobot(*this, [&](Robot& other, const Entity& own) {
        // Matches by display name, so every robot with that name is set; the result is false when
        // nothing matches or there is no robot.
        if (other.GetDisplayName() == own.GetDisplayName()) {
            other.SetParty(value != 0);
            any = true;
        }
    });
    return any;
}

void Interface::ClearPartyFlags()
{
    // Like UpdateTrackedObjects, this does nothing while there is no game view.
    if (viewMode == 0)
        return;
    ForEachPartyRobot(*this, [](Robot& other, const Entity&) { other.SetParty(false); });
}
