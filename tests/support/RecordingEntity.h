#pragma once

#include "game/model/Entity.h"
#include "game/model/EntityPrototype.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace game::testing {

// One entity event as a test saw it.
struct EntityEventRecord {
    const Entity* entity;
    int type;
    intptr_t a;
    intptr_t b;
    // Taken when the event arrived: an entity may be gone once the tick that
    // deleted it is over.
    uint32_t kind = 0;
};

// An entity of any class that records its events into a shared log and may
// run an action on each (to delete itself, create others, ...).
template <typename EntityClass>
class RecordingEntity : public EntityClass {
public:
    explicit RecordingEntity(std::vector<EntityEventRecord>* log)
        : _log(log)
    {
    }

    int HandleEvent(int type, intptr_t a, intptr_t b) override
    {
        if (_log)
            _log->push_back({this, type, a, b, this->KindCode()});
        if (onEvent)
            onEvent(*this, type);
        return EntityClass::HandleEvent(type, a, b);
    }

    std::function<void(Entity&, int)> onEvent;

private:
    std::vector<EntityEventRecord>* _log;
};

// A prototype of any class whose instances record their events, and may be
// given an action for each new instance.
template <typename PrototypeClass, typename EntityClass>
class RecordingPrototype : public PrototypeClass {
public:
    RecordingPrototype(int32_t id, uint32_t flags, std::vector<EntityEventRecord>* log, std::string name = "")
        : _log(log)
    {
        this->SetId(id);
        this->SetFlags(flags);
        this->SetName(name);
    }

    std::unique_ptr<Entity> CreateInstance() const override
    {
        auto entity = std::make_unique<RecordingEntity<EntityClass>>(_log);
        entity->onEvent = onEvent;
        return entity;
    }

    std::function<void(Entity&, int)> onEvent;

private:
    std::vector<EntityEventRecord>* _log;
};

} // namespace game::testing
