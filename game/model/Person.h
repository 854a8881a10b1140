#pragma once

#include "game/model/Active.h"

// A unit that moves, turns, shoots and follows orders.
class Person : public Active {
public:
    static constexpr uint32_t kCode = Kind::kPerson;

    uint32_t KindCode() const override { return kCode; }
    size_t ObjectSize() const override { return sizeof(Person); }
};
