#pragma once

#include "game/model/Zone.h"

// A zone that carries damage values.
class InfluenceZone : public Zone {
public:
    // The zone's part, then "Damage" with "Impact" and "Energy", whose
    // presence sets the damage flag.
    void ReadXml(const tinyxml2::XMLElement& element) override;

    float impact = 0.0f;
    float energy = 0.0f;
};
