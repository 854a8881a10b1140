#pragma once

#include "game/render3d/Material.h"

#include <cstdint>
#include <memory>
#include <string>

// The materials of "shaders/shaders.all" by index: slots 1 to 3071 (0 is
// never used), found by name without regard to case. A material's textures
// are looked up on its first use and again after the marks are cleared.
// Main thread only.

constexpr int32_t kMaterialSlots = 3072;

// Parses the script into the table; a material of a name already present
// replaces it in its slot. Parsing ends at a name without "{" after it or
// when the table is full; what was read before stays.
void MaterialScriptLoad(const std::string& text);

// The index of the material of the name, 0 when there is none.
int32_t MaterialFind(const std::string& name);
// Looks the stage textures of the named material up once (with the stage's
// texture flags and the extra ones); its index, 0 when there is no such material.
int32_t MaterialLoadTextures(const std::string& name, int32_t extraFlags);
// A material value for the name: the material's index with its textures
// loaded, else the handle of the texture of that name; 0 while the toolkit
// is not ready.
int32_t MaterialGet(const std::string& name);
// The material of an index, null for an empty slot or an index out of range.
Material* MaterialAt(int32_t index);
// The sort value of the material, 1 for an empty slot.
int32_t MaterialSortValue(int32_t index);
// The next free index (1 when the table is empty).
int32_t MaterialCount();
// Clears every material's textures-loaded mark, so the next use looks its
// textures up again.
void MaterialsClearTextureMarks();
void MaterialsFreeAll();

// Marks the stages that are drawn in one pass with the stage after them.
void ComputeMergeNext(Material& material);

// Puts the material in the slot of a material of the same name, or in the
// next free slot. Returns the index (0 when the table is full) and whether
// the replaced material had its textures loaded.
int32_t MaterialStore(std::unique_ptr<Material> material, bool& replacedHadTextures);
