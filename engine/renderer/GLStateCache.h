#pragma once

// The engine's cache of GL state: the current program, the texture on each of
// 16 units, the active unit, the blend factors and the enabled vertex
// attribute arrays. Each call reaches GL only when its value changes. Main
// thread only (the thread that owns the GL context).

#include <GL/glew.h>

#include <cstdint>

namespace engine::GL {

// Bits of enableVertexAttribs: one per attribute location.
constexpr uint32_t VERTEX_ATTRIB_FLAG_NONE = 0;
constexpr uint32_t VERTEX_ATTRIB_FLAG_POSITION = 1 << 0;
constexpr uint32_t VERTEX_ATTRIB_FLAG_COLOR = 1 << 1;
constexpr uint32_t VERTEX_ATTRIB_FLAG_TEX_COORD = 1 << 2;
constexpr uint32_t VERTEX_ATTRIB_FLAG_POS_COLOR_TEX =
    VERTEX_ATTRIB_FLAG_POSITION | VERTEX_ATTRIB_FLAG_COLOR | VERTEX_ATTRIB_FLAG_TEX_COORD;

constexpr int kMaxTextureUnits = 16;
constexpr int kMaxVertexAttribs = 16;

void useProgram(GLuint program);
// Forgets the program when it is the current one.
void deleteProgram(GLuint program);

// (GL_ONE, GL_ZERO) switches blending off; any other pair switches it on and
// sets the factors. The default render-state block records either.
void blendFunc(GLenum src, GLenum dst);

void activeTexture(GLenum textureUnit);
// Unit 0.
void bindTexture2D(GLuint texture);
void bindTexture2DN(GLuint textureUnit, GLuint texture);
// Any target (the cube-map samplers); one record per unit for all targets.
void bindTextureN(GLuint textureUnit, GLuint texture, GLenum textureType);
// Forgets the texture on every unit that holds it, then deletes it.
void deleteTexture(GLuint texture);

// Enables the arrays whose bit is set and disables the others.
void enableVertexAttribs(uint32_t flags);

// Forgets everything, so the next call of each kind reaches GL; also resets
// the director's matrix stacks.
void invalidateStateCache();

// Vertex array objects are not used.
void bindVAO(GLuint vaoId);

} // namespace engine::GL
