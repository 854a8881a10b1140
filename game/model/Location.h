#pragma once

#include "game/model/Active.h"

// A building or place of service.
class Location : public Active {
public:
    static constexpr uint32_t kCode = Kind::kLocation;

    uint32_t KindCode() const override { return kCode; }
    size_t ObjectSize() const override { return sizeof(Location); }
};
