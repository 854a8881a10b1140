#pragma once

#include <cstdint>

namespace engine {
class Texture2D;
}

// 32-bit ids for textures, so that material values and the texture fields of
// instances and draw items never carry pointers. Ids run from 3,072 to
// 65,535: below are the material indices, and "id | sort << 16" stays
// unambiguous. The table holds a reference on each texture it names; a
// released id names nothing any more, and ids are handed out round the range
// so a stale one is not soon given to another texture.

constexpr int32_t kFirstTextureHandle = 3072;
constexpr int32_t kLastTextureHandle = 65535;

// The texture's id, made on first use; 0 for null or a full table.
int32_t TextureHandleOf(engine::Texture2D* texture);
// The texture of the id, null for 0, a released id or anything outside the range.
engine::Texture2D* TextureFromHandle(int32_t handle);
// Forgets the texture's id (if it has one) and drops the table's reference.
void TextureHandleRelease(engine::Texture2D* texture);
// Forgets every id.
void TextureHandlesReleaseAll();
