#pragma once

#include "game/world/DrawItem.h"
#include "game/world/Material.h"
#include "game/world/ToolkitMath.h"

#include <cstdint>

// Drawing an item through its material's stages, and the time-driven values
// of a stage: waves, texture modifiers, colour and animated frames.

// The wave's value at the time in seconds.
float WaveValue(const MaterialWave& wave, float seconds);
// Post-multiplies the stage's texture modifiers, last to first, into the matrix.
void ApplyTextureModifiers(const MaterialStage& stage, float seconds, Matrix4x4& textureMatrix);
// The stage's colour at the time (0 to 1 each); left as it is when the
// stage has neither a colour nor an alpha source. A colour override of the
// geometry (particle colours) wins.
void ApplyStageColor(const MaterialStage& stage, float seconds, const DrawGeometry& geometry, float (&color)[4]);
// The texture handle the stage shows at the frame time: the animated frame,
// else its first texture; 0 without one.
int32_t StageTexture(const MaterialStage& stage, int32_t timeMs);

// The item's material value is a material index: the item is drawn once per
// pass of the material's stages. Stages merged into one pass share it on
// consecutive texture units when the material has a program of its own; the
// common programs sample one texture, so there each stage is a pass of its
// own. Passes after the first redraw the same surface and pass the depth
// test at equal depth.
void DrawItemWithMaterial(const DrawItem& item);
