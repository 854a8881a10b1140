#pragma once

#include "game/model/Object.h"

// Draws other prototypes' models at fixed placements relative to itself.
class ObjectComposite : public Object {
public:
    static constexpr uint32_t kCode = Kind::kObjectComposite;

    uint32_t KindCode() const override { return kCode; }
    size_t ObjectSize() const override { return sizeof(ObjectComposite); }
};
