#pragma once

#include "game/render3d/ParticleEffect.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// The live instances of particle effects. An effect entity creates an
// emitter, moves it and advances it every game tick; emitters that were not
// advanced since the last sweep are freed by it. Ids count up from 1 and
// are never given twice. Main thread only.

struct Particle {
    // 0 for a free slot.
    int32_t ageMs = 0;
    float position[3] = {};
    float velocity[3] = {};
};

// Where an emitter stands, and whether it has stopped spawning.
struct EmitterPosition {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    uint8_t stopSpawning = 0;
};

class ParticleEmitter {
public:
    // More particles than this are never alive in one emitter.
    static constexpr int64_t kMaxCapacity = 65536;

    ParticleEmitter(int32_t id, std::shared_ptr<const ParticleEffect> effect, int32_t capacity);

    // Advances the emitter by dt milliseconds, moving it to the position
    // when one is given: its particles age, move, collide and die, and new
    // ones are spawned spread over the step along the emitter's path. False
    // once an emitter of limited life has no particle left and its life is over.
    bool Update(int32_t dt, const EmitterPosition* position);

    int32_t id = 0;
    // Set by every advance through ParticleEmitterUpdateById to its result.
    int32_t advanced = 0;
    int32_t capacity = 0;
    int32_t liveCount = 0;
    int32_t spawned = 0;
    int32_t ageMs = 0;
    int32_t lastStepMs = 0;
    float position[3] = {};
    uint8_t stopSpawning = 0;
    float previous[3] = {};
    float movement[3] = {};
    std::shared_ptr<const ParticleEffect> effect;
    std::vector<Particle> particles;
    // Four corners of 3 floats per particle, built when it is drawn.
    std::vector<float> vertices;

private:
    void spawn(Particle& particle, int32_t dt);
    void collide(Particle& particle);
};

// A new emitter of the effect at the origin; 0 when the index names no
// loaded effect or its emitter would hold no particle.
int32_t ParticleEmitterCreate(int32_t effectIndex);
// Advances the emitter of the id (ParticleEmitter::Update) and stores the
// result as its advanced mark; 0 when no emitter has the id.
uint8_t ParticleEmitterUpdateById(int32_t id, int32_t dt, const EmitterPosition* position);
ParticleEmitter* ParticleEmitterFind(int32_t id);
int32_t ParticleEmitterCount();
// Frees every emitter not advanced since the last sweep, and clears the
// mark of the others.
void ParticlesSweep();
// Frees every emitter and marks every effect not loaded.
void ParticlesClearAll();
// Frees every emitter and every effect; ids start again from 1.
void ParticlesFreeAll();

// The particles' random numbers, 0 to 1 from a linear congruential generator.
void ParticleRandomSeed(uint32_t seed);
float ParticleRandom();

// The world's ground under particles that collide with it: the terrain's
// height at x, y. Set by the loaded world; without it nothing collides.
void SetParticleGroundHeight(std::function<float(float x, float y)> height);
