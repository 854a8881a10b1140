#pragma once

#include "game/model/Object.h"

// A particle effect that runs for a time or until its particles end.
class Effect : public Object {
public:
    static constexpr uint32_t kCode = Kind::kEffect;

    uint32_t KindCode() const override { return kCode; }
    size_t ObjectSize() const override { return sizeof(Effect); }
};
