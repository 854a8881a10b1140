#pragma once

#include "game/model/LightValues.h"
#include "game/model/Object.h"

// A dynamic point light that shines steadily, pulses or fades out.
class Light : public Object {
public:
    static constexpr uint32_t kCode = Kind::kLight;
    using Type = LightValues::Type;
    static constexpr Type kSteady = LightValues::kSteady;
    static constexpr Type kPulsing = LightValues::kPulsing;
    static constexpr Type kFading = LightValues::kFading;

    uint32_t KindCode() const override { return kCode; }
    size_t ObjectSize() const override { return sizeof(Light); }

    // The object body, then type, flag, colour, radius, the second vector,
    // period and the numbered mark.
    bool ReadFromFile(FileBuffer& file) override;
    // Adds the light to the frame's light list; no model is drawn.
    void PrepareRender(const float* context, bool force, bool batch) override;
    // The tick animates the colour; a fading light made by the client is
    // deleted once it has faded.
    int HandleEvent(int type, intptr_t a, intptr_t b) override;

    void SetValues(const LightValues& values) { _values = values; }
    int32_t GetType() const { return _values.type; }
    bool GetFlag() const { return _values.flag; }
    const engine::Vec3& GetColour() const { return _values.colour; }
    float GetRadius() const { return _values.radius; }
    const engine::Vec3& GetSecondVector() const { return _values.second; }
    int32_t GetPeriod() const { return _values.period; }
    int32_t GetNumbered() const { return _values.numbered; }
    int32_t GetLightNumber() const { return _lightNumber; }
    void SetLightNumber(int32_t number) { _lightNumber = number; }
    uint32_t GetTickCounter() const { return _ticks; }

private:
    void AnimateColour();
    // The prototype's colour, else the light's own as read.
    engine::Vec3 FullColour() const;

    LightValues _values;
    engine::Vec3 _fullColour{1.0f, 1.0f, 1.0f};
    int32_t _lightNumber = 0;
    uint32_t _ticks = 0;
};
