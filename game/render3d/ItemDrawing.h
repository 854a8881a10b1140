#pragma once

#include "game/render3d/DrawItem.h"

namespace engine {
class GLProgram;
}

// Drawing one queued item with raw GL through the engine's GL state cache.
// The steps are shared by the plain draw below and the draw through a
// material's stages; each works on the toolkit's current item state
// (Toolkit(): the GL copy of the geometry, the stage colour, the texture
// matrix, the transforms, the texture-unit counter and the program).

// Whether the geometry can be drawn at all: vertices, texture coordinates and
// triangle indices or a strip.
bool ItemGeometryDrawable(const DrawGeometry& geometry);
// Attribute pointers from the GL copy of the geometry (its buffer, or the
// client array when the buffer is 0).
void PointPositionAttribute();
void PointTexCoordAttribute();
// Makes the program current and sends the uniforms: the common program
// chosen by the item's blend and detail textures with colour, texture matrix
// and extra texture units when no material program is current, then the fog
// uniforms. Null when no program can be had; nothing should be drawn then.
engine::GLProgram* ApplyItemProgram(const DrawItem& item);
// One draw per transform (the identity without a list), model-view set each
// time, counted in the renderer's statistics. The index buffer is bound for
// the draws and unbound after; with boundIndices, which holds the buffer bound
// now, it is bound only when it differs and left bound (the caller unbinds).
void IssueItemDrawCalls(engine::GLProgram* program, GLuint* boundIndices = nullptr);
// Unbinds the texture units above 0 that the draw took.
void UnbindExtraTextureUnits();
// Unbinds the array buffer and the texture units above 0 that the draw took.
void FinishItemDraw();

// The item's material value is a texture handle: one texture on unit 0 with
// the common programs and the plain render state. An item whose handle names
// no texture is skipped.
void DrawItemPlain(const DrawItem& item);
