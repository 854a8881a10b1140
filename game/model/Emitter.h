#pragma once

#include "game/model/Object.h"

// An invisible spawner that keeps entities alive around itself.
class Emitter : public Object {
public:
    static constexpr uint32_t kCode = Kind::kEmitter;

    uint32_t KindCode() const override { return kCode; }
    size_t ObjectSize() const override { return sizeof(Emitter); }
};
