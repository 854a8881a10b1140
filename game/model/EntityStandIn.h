#pragma once

#include "game/model/ObserversStandIn.h"

#include <cstdint>

// An entity as the client's tick reaches it: the numbered events of
// Entity::HandleEvent (1 is the tick). The object model replaces this file.
class Entity : public Observers {
public:
    ~Entity() override;
    virtual int HandleEvent(int type, intptr_t a, intptr_t b);
};
