/*
 * Drives a rocket person in two steps. The first Update in the launch state switches to flying and
 * gives the person a move action to the target with the acceleration. Later updates wait until
 * that action has become standing, then create the effect object at the target, facing the stored
 * direction, and delete the person.
 */
#include "game/model/OrderRocket.h"

#include "game/model/FileFields.h"
#include "game/model/ObjectPrototype.h"
#include "game/model/OrderXml.h"
#include "game/model/Person.h"
#include "game/model/PrototypesManager.h"
#include "game/model/SubjectEvents.h"
#include "game/model/EntityWorld.h"

#include "engine/base/Log.h"

void OrderRocket::CopyFrom(const Order& other)
{
    Order::CopyFrom(other);
    if (const auto* same = dynamic_cast<const OrderRocket*>(&other)) {
        _target = same->_target;
        _direction = same->_direction;
        _effect = same->_effect;
        _acceleration = same->_acceleration;
    }
}

void OrderRocket::Update(Person& person)
{
    if (GetState() == kLaunch) {
        SetState(kFlying);
        PersonAction flight;
        flight.kind = PersonAction::kMove;
        flight.a = _target.x;
        flight.b = _target.y;
        flight.c = _target.z;
        flight.d = _acceleration;
        person.SetAction(flight);
        return;
    }
    // Arrived once the flight has turned back into standing.
    if (GetState() != kFlying || person.GetAction().kind != PersonAction::kStand)
        return;
    EntityWorld* world = person.GetWorld();
    if (!world)
        return;
    // Effect 0 means none, and the person is still deleted.
    if (_effect != 0) {
        const EntityPrototype* prototype = GetPrototypeOfKind(_effect, ObjectPrototype::kCode);
        Entity* effect = prototype ? world->CreateEntity(prototype, 0) : nullptr;
        // A created entity that is no object gets no position and no log entry; only a missing
        // prototype is logged.
        if (effect && effect->IsObject()) {
            auto* object = static_cast<Object*>(effect);
            object->SetDirection(_direction, true);
            object->SetWorldPosition(_target, true);
            object->HandleEvent(kEntityPlaced, 0, 0);
        } else if (!prototype) {
            engine::log("OrderRocket: effect %u is no object prototype", _effect);
        }
    }
    world->DeleteEntity(&person);
}

void OrderRocket::ReadFromFile(FileBuffer& file)
{
    Order::ReadFromFile(file);
    ReadField(file, _acceleration);
}

void OrderRocket::LoadFromXml(const tinyxml2::XMLElement* element)
{
    Order::LoadFromXml(element);
    // Only the acceleration comes from the XML or the file; target, direction and effect stay as
    // set.
    _acceleration = ReadOrderChildFloat(element, "Accel", "Value");
}

void OrderRocket::Reset(int32_t kind)
{
    Order::Reset(kind);
    _target = engine::Vec3();
    _direction = engine::Vec3();
    _effect = 0;
    _acceleration = 0.0f;
}
