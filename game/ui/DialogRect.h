#pragma once

// A rectangle of four floats: UI units (origin top left of the 800 by 600
// virtual screen, y down) or window pixels, as the owner says.
struct DialogRect {
    float x = 0.0f;
    float y = 0.0f;
    float w = 0.0f;
    float h = 0.0f;

    bool operator==(const DialogRect&) const = default;
};
