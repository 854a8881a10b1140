#pragma once

#include "game/world/Environment.h"

// The night: three factors the server sets.
class NightEnvironment : public Environment {
public:
    int32_t GetKind() const override { return kNight; }
    // Three 32-bit floats into the factors; a cut update gives 0 for the
    // factors it lacks.
    bool ReadFromStream(netkit::BitStream& stream) override;

    // Two values no update changes.
    float baseValue = 12.0f;
    int32_t baseCount = 0;
    float factors[3] = {0.95f, 0.95f, 0.95f};
};
