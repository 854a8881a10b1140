#pragma once

#include "engine/renderer/Types.h"

namespace engine {

// The blend function of a drawable node (sprites, batch nodes, atlas nodes,
// labels).
class BlendProtocol {
public:
    virtual ~BlendProtocol() = default;
    virtual void setBlendFunc(const BlendFunc& blendFunc) = 0;
    virtual const BlendFunc& getBlendFunc() const = 0;
};

} // namespace engine
