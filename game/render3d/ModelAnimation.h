#pragma once

#include "game/render3d/DrawItem.h"
#include "game/render3d/Model.h"
#include "game/render3d/ModelInstance.h"
#include "game/render3d/ToolkitState.h"

#include <cstdint>

// How an instance of a model is animated for one pass: its bones posed into
// the pass's bone palette (skinned on the CPU when its items are drawn), its
// vertex frames interpolated, or nothing. Each returns the skinning mode of
// the instance's items (DrawGeometry::kSkin*).

// Bone animation between the instance's frames A and B at its blend. The
// bones' matrices go to the palette, and the instance's frame A becomes the
// index of the first of them.
int32_t AnimateBones(const ModelSkeleton& skeleton, ModelInstance& instance, BonePalette& palette);
// Bone animation by layers: type 1 blends animations by weight, type 2 puts
// its matrix on one bone where no weight was gathered. The layers are
// clamped in place. Static (and nothing in the palette) when the skeleton has
// no keys or no layer is of a known type.
int32_t AnimateBoneLayers(const ModelSkeleton& skeleton, ModelInstance& instance, int32_t layerCount,
                          AnimationLayer* layers, BonePalette& palette);
// Vertex animation of a model without keys, by the frames of its first
// sub-mesh: frames and blend are normalised in the instance.
int32_t AnimateVertices(const SubMesh& first, ModelInstance& instance);

// The pose of a bone between two frames (both in range) at t in 0 .. 1.
void BonePose(const ModelSkeleton& skeleton, int32_t bone, int32_t frameA, int32_t frameB, float t,
              float (&position)[3], float (&rotation)[4]);
