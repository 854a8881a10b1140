#pragma once

#include "game/model/Object.h"

// A particle effect that runs for a time or until its particles end.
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

    const engine::Vec3& GetOrigin() const { return _origin; }
    const engine::Vec3& GetLastEmitterPosition() const { return _lastEmitterPosition; }
    int32_t GetLife() const { return _life; }

private:
    engine::Vec3 _origin{kFarAway, kFarAway, kFarAway};
    engine::Vec3 _lastEmitterPosition{kFarAway, kFarAway, kFarAway};
    int32_t _life = kUntilParticlesEnd;
};
