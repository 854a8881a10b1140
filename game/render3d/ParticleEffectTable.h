#pragma once

#include "game/render3d/ParticleEffect.h"

#include <cstdint>
#include <memory>
#include <string>

// The effects of "shaders/particle.all" by index: slots 1 to 255 (0 is never
// used), found by name without regard to case. Main thread only.

constexpr int32_t kParticleEffectSlots = 256;

// Parses the script into the table; an effect of a name already present
// replaces it in its slot. Parsing ends at a name without "{" after it or
// when the table is full.
void ParticleScriptLoad(const std::string& text);
// The index of the effect of the name, looking its material (or texture) up
// on first use; 0 while the toolkit is not ready or for an unknown name.
int32_t ParticleEffectGet(const std::string& name);
// The effect of an index, null for an empty slot or an index out of range.
// Emitters share it, so a replaced effect lives on in the emitters made from it.
std::shared_ptr<ParticleEffect> ParticleEffectAt(int32_t index);
// The next free index (1 when the table is empty).
int32_t ParticleEffectCount();
// Marks every effect not loaded, so the next use looks its material up again.
void ParticleEffectsMarkUnloaded();
void ParticleEffectsFreeAll();
