#pragma once

#include "game/model/LightValues.h"
#include "game/model/ObjectPrototype.h"
#include "game/model/SequenceNumber.h"

// The template of a light.
class LightPrototype : public ObjectPrototype {
public:
    static constexpr uint32_t kCode = Kind::ToPrototype(Kind::kLight);
    // Light numbers run 1 to this, then start again at 0.
    static constexpr int32_t kMaxLightNumber = kMaxSequenceNumber;

    uint32_t KindCode() const override { return kCode; }
    bool ReadFromFile(FileBuffer& file) override;
    std::unique_ptr<Entity> CreateInstance() const override;
    // Copies the values; a numbered light takes the next light number.
    void ApplyTo(Entity& instance, intptr_t argument) const override;

    const LightValues& GetValues() const { return _values; }

    // The shared light-number counter starts again from 0.
    static void ResetLightNumbers();

private:
    LightValues _values;
};
