#pragma once

#include "game/model/AnimationList.h"
#include "game/model/ObjectPrototype.h"
#include "game/model/SoundEventList.h"

#include "engine/math/Vec3.h"

#include <string>

// The template of an active: durability, animations, sounds and the death
// effect.
class ActivePrototype : public ObjectPrototype {
public:
    static constexpr uint32_t kCode = Kind::ToPrototype(Kind::kActive);

    ActivePrototype();

    uint32_t KindCode() const override { return kCode; }
    bool ReadFromFile(FileBuffer& file) override;
    std::unique_ptr<Entity> CreateInstance() const override;
    // Full durability, "Stay" unless an animation of higher priority runs,
    // alive, and the start nation.
    void ApplyTo(Entity& instance, intptr_t argument) const override;

    // While the sound player is enabled and not paused: an entry of the
    // event, chosen by weight, plays its sound of the resource registry at
    // the point.
    void PlaySoundEvent(int32_t soundEvent, const engine::Vec3& point) const;

    int32_t GetMaxDurability() const { return _maxDurability; }
    const std::string& GetText() const { return _text; }
    const AnimationList& GetAnimations() const { return _animations; }
    const SoundEventList& GetSoundEvents() const { return _soundEvents; }
    uint32_t GetDeathEffect() const { return _deathEffect; }
    uint32_t GetIcon() const { return _icon; }
    uint32_t GetStartNation() const { return _startNation; }
    uint8_t GetBlockingClass() const { return _blockingClass; }

private:
    int32_t _maxDurability = 100;
    std::string _text;
    AnimationList _animations;
    SoundEventList _soundEvents;
    uint32_t _deathEffect = 0;
    uint32_t _icon = 0;
    uint32_t _startNation = 0;
    uint8_t _blockingClass = 0;
};
