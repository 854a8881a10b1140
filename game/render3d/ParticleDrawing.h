#pragma once

#include "game/render3d/ModelInstance.h"

#include <cstdint>

// Particles drawn as squares facing the camera: built in view space, so
// their items carry no transform, and queued in batches of up to 512 quads
// that share one set of texture coordinates and indices.

constexpr int32_t kParticleBatchQuads = 512;

// Builds the shared texture coordinates and indices of a batch.
void ParticlesInit();
// Queues the live particles of the emitter whose id is the instance's model,
// brought into view space by the instance's first transform.
void ParticlesDraw(ModelInstance& instance);
