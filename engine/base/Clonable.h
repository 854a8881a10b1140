#pragma once

namespace engine {

// Objects that can copy themselves (actions, sprite frames).
class Clonable {
public:
    virtual Clonable* clone() const = 0;
    virtual ~Clonable() = default;
};

} // namespace engine
