#pragma once

#include "game/model/Active.h"

// Equipment, goods and ammunition.
class Item : public Active {
public:
    static constexpr uint32_t kCode = Kind::kItem;

    uint32_t KindCode() const override { return kCode; }
    size_t ObjectSize() const override { return sizeof(Item); }
};
