#pragma once

#include "game/model/ObjectPrototype.h"

// The template of an effect: its particle effect and how long it runs.
class EffectPrototype : public ObjectPrototype {
public:
    static constexpr uint32_t kCode = Kind::ToPrototype(Kind::kEffect);

    EffectPrototype();

    uint32_t KindCode() const override { return kCode; }
    bool ReadFromFile(FileBuffer& file) override;
    std::unique_ptr<Entity> CreateInstance() const override;

    bool IsAttached() const { return _attached; }
    uint32_t GetParticleEffect() const { return _particleEffect; }
    // Milliseconds; 0 runs until the particles end.
    uint32_t GetDuration() const { return _duration; }

private:
    bool _attached = false;
    uint32_t _particleEffect = 0;
    uint32_t _duration = 5000;
};
