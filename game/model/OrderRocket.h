#pragma once

#include "game/model/Order.h"

#include "engine/math/Vec3.h"

// A rocket: flies its person to the target point and, on arrival, puts the
// effect there and deletes the person. Whoever launches it fills in the
// target, direction and effect.
class OrderRocket : public Order {
public:
    enum State : int32_t { kLaunch = 0, kFlying = 1 };

    OrderRocket()
        : Order(kRocket)
    {
    }

    void CopyFrom(const Order& other) override;
    void Update(Person& person) override;
    void ReadFromFile(FileBuffer& file) override;
    void LoadFromXml(const tinyxml2::XMLElement* element) override;
    void Reset(int32_t kind) override;

    const engine::Vec3& GetTarget() const { return _target; }
    void SetTarget(const engine::Vec3& target) { _target = target; }
    const engine::Vec3& GetDirection() const { return _direction; }
    void SetDirection(const engine::Vec3& direction) { _direction = direction; }
    uint32_t GetEffect() const { return _effect; }
    void SetEffect(uint32_t prototypeId) { _effect = prototypeId; }
    float GetAcceleration() const { return _acceleration; }

private:
    engine::Vec3 _target;
    engine::Vec3 _direction;
    uint32_t _effect = 0;
    float _acceleration = 0.0f;
};
