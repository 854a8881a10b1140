#pragma once

#include "game/model/Object.h"

// A light flare that the world draws.
class Flare : public Object {
public:
    static constexpr uint32_t kCode = Kind::kFlare;

    uint32_t KindCode() const override { return kCode; }
    size_t ObjectSize() const override { return sizeof(Flare); }
    // The object body, then the flare value.
    bool ReadFromFile(FileBuffer& file) override;

    int32_t GetFlareValue() const { return _flareValue; }

private:
    int32_t _flareValue = 0;
};
