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

    void CopyTo(Entity& other) const override;

    int32_t GetFlareValue() const { return _flareValue; }
    void SetFlareValue(int32_t value) { _flareValue = value; }
    int32_t GetSequenceNumber() const { return _sequenceNumber; }
    void SetSequenceNumber(int32_t number) { _sequenceNumber = number; }

private:
    int32_t _flareValue = 0;
    int32_t _sequenceNumber = 0;
};
