#pragma once

#include "game/model/Person.h"

// The player character.
class Hero : public Person {
public:
    static constexpr uint32_t kCode = Kind::kHero;

    uint32_t KindCode() const override { return kCode; }
    size_t ObjectSize() const override { return sizeof(Hero); }
};
