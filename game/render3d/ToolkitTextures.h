#pragma once

#include "game/render3d/ImageHolder.h"

#include <GL/glew.h>

#include <cstdint>
#include <string>

namespace engine {
class Texture2D;
}

// The toolkit's textures: looked up by plain name in the engine's texture
// cache, loaded from "textures/" + name + ".jpg" or ".tga", decoded on the
// task pool's input/output worker with a grey placeholder meanwhile, and a
// red-green-blue-white checkerboard for a file that is missing or does not
// decode. The toolkit keeps the set of textures it created (with one
// reference each) so that it can drop them all at once. Main thread only.

enum TextureFlags : int32_t {
    kTextureMipmaps = 1,
    kTextureClamp = 2,
    // Wins over kTextureMipmaps.
    kTextureNoMipmaps = 4,
    // Set by the loader.
    kTextureHasAlpha = 8,
    kTextureFromPixels = 16,
    kTextureMaxAnisotropy = 32,
    kTextureSynchronous = 64,
    // The name is a path of its own, without the "textures/" prefix.
    kTexturePlainPath = 128,
};

// A texture being made: the engine texture (null until created), its flags,
// its name and its decoded picture.
struct TextureRecord {
    engine::Texture2D* texture = nullptr;
    int32_t flags = 0;
    std::string name;
    ImageHolder image;
};

// Side of the pixel buffers CreateTextureFromPixels takes (RGBA bytes).
constexpr int kPixelTextureSide = 256;

// The texture of the name: one the engine cache already holds (whoever put
// it there), the built-in white for "white" in any case, or a new one loaded
// synchronously (kTextureSynchronous) or asynchronously. Null for an empty
// name or while the toolkit is not ready.
engine::Texture2D* TextureGet(const std::string& name, int32_t flags);
// Makes the named texture from 256 x 256 RGBA pixels, or renews the texture
// the cache holds under the name; either way it is in the toolkit set. Null
// for an empty name, no pixels or a GL whose largest texture is smaller.
engine::Texture2D* CreateTextureFromPixels(const std::string& name, const uint8_t* pixels);
// Takes the texture out of the toolkit set, the engine cache and the handle table.
void TextureRelease(engine::Texture2D* texture);
// Drops every toolkit texture and every texture handle. Queued decodes are
// dropped; a decode already running finishes, and its completion touches
// nothing.
void TexturesFreeAll();
// Asynchronous loads whose completion has not run yet.
int32_t TextureLoadsInFlight();
// Binds through the engine's GL state cache; null unbinds the unit.
void BindTextureUnit(GLuint unit, engine::Texture2D* texture);
