#pragma once

#include "game/model/Object.h"

// A particle effect that runs for a time or until its particles end,
// following its own position through the world unless it is attached.
class Effect : public Object {
public:
    static constexpr uint32_t kCode = Kind::kEffect;

    uint32_t KindCode() const override { return kCode; }
    size_t ObjectSize() const override { return sizeof(Effect); }
    // Where an effect stands before it has run.
    static constexpr float kFarAway = 1000000.0f;
    static constexpr int32_t kUntilParticlesEnd = -1;

    // The object body, then the origin, the last emitter position and the
    // remaining life in ticks.
    bool ReadFromFile(FileBuffer& file) override;
    // Created: starts the particles; tick: advances them and counts the
    // life down, deleting the effect once it has run out.
    int HandleEvent(int type, intptr_t a, intptr_t b) override;
    // The particle system drawn at the effect (attached) or in world
    // coordinates.
    void PrepareRender(const float* context, bool force, bool batch) override;

    const engine::Vec3& GetOrigin() const { return _origin; }
    const engine::Vec3& GetLastEmitterPosition() const { return _lastEmitterPosition; }
    int32_t GetLife() const { return _life; }
    // An owner that knows how long the effect must run sets its life.
    void SetLife(int32_t ticks) { _life = ticks; }
    // The live particle emitter's id; 0 while none runs.
    int32_t GetParticleSystem() const { return _particleSystem; }

private:
    // Starts the particles when none run: the life from the duration, a new
    // emitter of the prototype's particle effect.
    void Start();
    void Tick();
    // One advance of the emitter; false when it is gone or has ended, after
    // which a particle effect without a life starts again and one with a
    // life ends.
    bool Advance(int32_t milliseconds, const struct EmitterPosition* position);

    int32_t _particleSystem = 0;
    engine::Vec3 _origin{kFarAway, kFarAway, kFarAway};
    engine::Vec3 _lastEmitterPosition{kFarAway, kFarAway, kFarAway};
    int32_t _life = kUntilParticlesEnd;
};
