#pragma once

#include "game/render3d/DrawItem.h"
#include "game/render3d/Material.h"
#include "game/render3d/ToolkitMath.h"

#include <cstddef>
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

// Whether items of the material may be drawn stage by stage, each stage
// over all of them, with the same picture as item by item: a single stage,
// or a first stage that covers what it draws (no blending, depth written),
// so that a later stage of one item only shows where that item is in front.
bool MaterialDrawsByStage(int32_t material);
// Whether two items of one material differ only in their geometry and
// transforms, so that the stages set the same state for both.
bool ItemsShareStageState(const DrawItem& a, const DrawItem& b);
// Items of one material that MaterialDrawsByStage allows and that share
// their stage state, drawn stage by stage: each stage's state is set once,
// then every item's geometry is drawn under it.
void DrawItemsWithMaterial(const DrawItem* const* items, size_t count);
