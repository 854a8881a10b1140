#pragma once

#include "game/model/Person.h"

// The combat robot a hero drives.
class Robot : public Person {
public:
    static constexpr uint32_t kCode = Kind::kRobot;

    uint32_t KindCode() const override { return kCode; }
    size_t ObjectSize() const override { return sizeof(Robot); }
};
