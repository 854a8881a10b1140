#include "game/ui/Interface.h"

#include "game/model/Active.h"
#include "game/model/Entity.h"
#include "game/model/EntityPrototype.h"
#include "game/model/Observer.h"
#include "game/world/WorldManager.h"

Interface::Interface()
    : _container(*this)
{
}

Interface::~Interface() = default;

bool Interface::IsInReach(const Entity* entity) const
{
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
    const uint32_t robot = static_cast<uint32_t>(static_cast<const Active*>(hero)->GetPlace().container);
    if (robot == 0 || robot == 0xFFFFFFFFu)
        return nullptr;
    return GetEntityByHandle(robot);
}

void Interface::OnObservedChange(const ObserverRecord* record, Observer* observer, int event)
{
    _observedChanges.push_back({observer, event, record ? record->a : 0, record ? record->b : 0});
}

void Interface::Reset()
{
    ++resetCalls;
    _container.Reset();
    _observedChanges.clear();
    _heroHandle = 0;
    heroServerId = 0;
    targetMarker = nullptr;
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
