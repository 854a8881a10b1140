#pragma once

#include "game/model/Object.h"

// A light source that pulses or fades.
class Light : public Object {
public:
    static constexpr uint32_t kCode = Kind::kLight;

    uint32_t KindCode() const override { return kCode; }
    size_t ObjectSize() const override { return sizeof(Light); }
};
