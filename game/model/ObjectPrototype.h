#pragma once

#include "game/model/EntityPrototype.h"

#include "engine/math/Vec3.h"

// The template of an object: its model, materials and extent.
class ObjectPrototype : public EntityPrototype {
public:
    static constexpr uint32_t kCode = Kind::ToPrototype(Kind::kObject);

    ObjectPrototype();

    uint32_t KindCode() const override { return kCode; }
    // The base part, then the object part (not for items and groups), then
    // the radius from the size.
    bool ReadFromFile(FileBuffer& file) override;
    std::unique_ptr<Entity> CreateInstance() const override;

    uint32_t GetModel() const { return _model; }
    uint32_t GetMaterial() const { return _material; }
    uint32_t GetSecondMaterial() const { return _secondMaterial; }
    uint8_t GetSecondMaterialMode() const { return _secondMaterialMode; }
    bool HasDistanceDetail() const { return _distanceDetail != 0; }
    uint32_t GetSnowMaterial() const { return _snowMaterial; }
    const engine::Vec3& GetSize() const { return _size; }
    const engine::Vec3& GetScale() const { return _scale; }
    // -0.5 times the length of the size; the world's culling uses it.
    float GetRadius() const { return _radius; }

    // The generator of the first-of-April size factor starts again from 1.
    static void ResetSizeFactorState();

private:
    bool HasObjectPart() const;
    void ApplyAprilFactor();

    uint32_t _model = 0;
    uint32_t _material = 0;
    uint32_t _secondMaterial = 0;
    uint8_t _secondMaterialMode = 0;
    uint8_t _distanceDetail = 1;
    uint32_t _snowMaterial = 0;
    engine::Vec3 _size{1.0f, 1.0f, 1.0f};
    engine::Vec3 _scale{1.0f, 1.0f, 1.0f};
    float _radius = 0.0f;
};
