#pragma once

#include "game/model/Entity.h"

// A thing with a place in a world.
class Object : public Entity {
public:
    static constexpr uint32_t kCode = Kind::kObject;

    uint32_t KindCode() const override { return kCode; }
    size_t ObjectSize() const override { return sizeof(Object); }
};
