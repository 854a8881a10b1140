#pragma once

#include "game/model/Active.h"

// A bundle of entities created and moved together; its members are its contents.
class Group : public Active {
public:
    static constexpr uint32_t kCode = Kind::kGroup;

    uint32_t KindCode() const override { return kCode; }
    size_t ObjectSize() const override { return sizeof(Group); }
};
