#include "game/ui/Interface.h"

#include "game/model/Entity.h"
#include "game/model/EntityPrototype.h"
#include "game/model/Observer.h"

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

void Interface::OnObservedChange(const ObserverRecord* record, Observer* observer, int event)
{
    _observedChanges.push_back({observer, event, record ? record->a : 0, record ? record->b : 0});
}

void Interface::Reset()
{
    ++resetCalls;
    _container.Reset();
    _observedChanges.clear();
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
