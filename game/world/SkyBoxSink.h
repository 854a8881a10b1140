#pragma once

#include <cstdint>

// Where the sky-box environment sends the sky the server chose: the in-game
// interface, which sits above the world and registers itself.
class SkyBoxSink {
public:
    // The "Clear" sky layers when the flag is set, else the "Anomaly" ones;
    // the layer at the value modulo their count.
    virtual void ApplySkyBox(uint8_t clearFlag, uint32_t value) = 0;

protected:
    ~SkyBoxSink() = default;
};
