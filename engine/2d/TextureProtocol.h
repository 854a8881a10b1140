#pragma once

#include "engine/2d/BlendProtocol.h"

namespace engine {

class Texture2D;

// The texture of a drawable node, with its blend function.
class TextureProtocol : public BlendProtocol {
public:
    ~TextureProtocol() override = default;
    virtual Texture2D* getTexture() const = 0;
    virtual void setTexture(Texture2D* texture) = 0;
};

} // namespace engine
