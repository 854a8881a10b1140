#pragma once

#include <cstdint>

// The parameter points one record of the hero-parameters screen spends: a
// word that is not sent, a byte and four 16-bit values.
struct PointsRecord {
    uint32_t unsent = 0;
    uint8_t value = 0;
    uint16_t values[4] = {};

    // Bit 15 for the byte, bits 18 to 21 for the 16-bit values that are set.
    uint32_t Mask() const;
    bool operator==(const PointsRecord&) const = default;
};
