#pragma once

#include "game/world/Environment.h"

class SkyBoxSink;

// The sky box: whether the clear sky shows, and which layer.
class SkyBoxEnvironment : public Environment {
public:
    int32_t GetKind() const override { return kSkyBox; }
    // One bit, the flag, when any bit is left (otherwise the flag stays),
    // then a 32-bit value (0 when cut); both go to the sink.
    bool ReadFromStream(netkit::BitStream& stream) override;

    // The sky the updates go to; null sends them nowhere.
    void SetSink(SkyBoxSink* sink) { _sink = sink; }

    uint8_t enabled = 1;
    uint32_t value = 0;

private:
    SkyBoxSink* _sink = nullptr;
};
