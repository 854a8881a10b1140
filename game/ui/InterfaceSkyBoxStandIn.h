#pragma once

#include <cstdint>
#include <vector>

// The in-game interface's sky setter as the sky-box environment reaches it;
// the interface's sky replaces this file. Until then the interface only
// records what it was asked for.
struct AppliedSkyBox {
    uint8_t clearFlag = 0;
    uint32_t value = 0;
    bool operator==(const AppliedSkyBox&) const = default;
};

std::vector<AppliedSkyBox>& GetAppliedSkyBoxes();
