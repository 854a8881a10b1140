#pragma once

#include "game/model/Active.h"

// A mineable resource source.
class Deposit : public Active {
public:
    static constexpr uint32_t kCode = Kind::kDeposit;

    uint32_t KindCode() const override { return kCode; }
    size_t ObjectSize() const override { return sizeof(Deposit); }
};
