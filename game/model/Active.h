#pragma once

#include "game/model/Object.h"

// A thing that takes part in the game: durability, nation, contents, animation, variables.
class Active : public Object {
public:
    static constexpr uint32_t kCode = Kind::kActive;

    uint32_t KindCode() const override { return kCode; }
    size_t ObjectSize() const override { return sizeof(Active); }
};
