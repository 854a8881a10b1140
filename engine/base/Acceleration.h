#pragma once

namespace engine {

// One accelerometer sample. Nothing produces them on the desktop; layers
// can still listen for them.
struct Acceleration {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    double timestamp = 0.0;
};

} // namespace engine
