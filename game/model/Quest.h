#pragma once

#include "game/model/Active.h"

// A quest with its texts.
class Quest : public Active {
public:
    static constexpr uint32_t kCode = Kind::kQuest;

    uint32_t KindCode() const override { return kCode; }
    size_t ObjectSize() const override { return sizeof(Quest); }
};
