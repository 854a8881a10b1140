#pragma once

#include <cstdint>

namespace netkit {
class BitStream;
}

// A world-wide state object of the world manager that the server updates
// (message 131). The world view calls every environment's frame hook.
class Environment {
public:
    enum Kind : int32_t {
        kBase = 0,
        kNight = 1,
        kSkyBox = 2,
    };

    virtual ~Environment() = default;

    virtual int32_t GetKind() const { return kBase; }
    // Nothing to do each frame for any environment yet.
    virtual void OnFrame() {}
    // Reads the environment's own fields of the update; true when done.
    virtual bool ReadFromStream(netkit::BitStream& stream);
};
