#pragma once

#include "game/model/Entity.h"

// A bundle of parameter bonuses that items and robots carry.
class Modifier : public Entity {
public:
    static constexpr uint32_t kCode = Kind::kModifier;

    uint32_t KindCode() const override { return kCode; }
    size_t ObjectSize() const override { return sizeof(Modifier); }
};
