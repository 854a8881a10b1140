#pragma once

#include "game/model/ObjectPrototype.h"

// The template of a flare: the value every instance gets.
class FlarePrototype : public ObjectPrototype {
public:
    static constexpr uint32_t kCode = Kind::ToPrototype(Kind::kFlare);

    FlarePrototype();

    uint32_t KindCode() const override { return kCode; }
    bool ReadFromFile(FileBuffer& file) override;
    std::unique_ptr<Entity> CreateInstance() const override;
    // The flare value, and the next number of the flares' sequence.
    void ApplyTo(Entity& instance, intptr_t argument) const override;
    // The sequence starts again from 1 (tests).
    static void ResetSequenceNumbers();

    uint32_t GetFlareValue() const { return _flareValue; }

private:
    uint32_t _flareValue = 0;
};
