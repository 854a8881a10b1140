#pragma once

#include "game/model/Object.h"

// A light source that pulses or fades.
class Light : public Object {
public:
    static constexpr uint32_t kCode = Kind::kLight;

    uint32_t KindCode() const override { return kCode; }
    size_t ObjectSize() const override { return sizeof(Light); }
    enum Type : int32_t { kSteady = 1, kPulsing = 2, kFading = 3 };

    // The object body, then type, flag, colour, radius, the second vector,
    // period and the numbered mark.
    bool ReadFromFile(FileBuffer& file) override;

    int32_t GetType() const { return _type; }
    bool GetFlag() const { return _flag; }
    const engine::Vec3& GetColour() const { return _colour; }
    float GetRadius() const { return _radius; }
    const engine::Vec3& GetSecondVector() const { return _second; }
    int32_t GetPeriod() const { return _period; }
    int32_t GetNumbered() const { return _numbered; }

private:
    int32_t _type = kSteady;
    bool _flag = false;
    engine::Vec3 _colour{1.0f, 1.0f, 1.0f};
    float _radius = 1000.0f;
    engine::Vec3 _second{0.0f, 0.02f, 0.0001f};
    int32_t _period = 0;
    int32_t _numbered = 0;
};
