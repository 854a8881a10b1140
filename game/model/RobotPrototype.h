#pragma once

#include "game/model/PersonPrototype.h"

#include "engine/math/Vec3.h"

// The template of a robot: the bases of its computed parameters, prices,
// robot case, what it creates and receives, and its muzzle offsets.
class RobotPrototype : public PersonPrototype {
public:
    static constexpr uint32_t kCode = Kind::ToPrototype(Kind::kRobot);
    // The prototype flag of a player's robot.
    static constexpr uint32_t kFlagPlayerRobot = 0x200;

    uint32_t KindCode() const override { return kCode; }
    // The person body, then the robot's fields; the trailing handle list
    // is read past and dropped.
    bool ReadFromFile(FileBuffer& file) override;
    std::unique_ptr<Entity> CreateInstance() const override;
    // The person's start values and the speed parameter from the
    // prototype's speed.
    void ApplyTo(Entity& instance, intptr_t argument) const override;

    int32_t GetArmourBase() const { return _armourBase; }
    int32_t GetShieldBase() const { return _shieldBase; }
    int32_t GetCapacityBase() const { return _capacityBase; }
    int32_t GetExtraCapacityBase() const { return _extraCapacityBase; }
    int32_t GetCost() const { return _cost; }
    int32_t GetJetCost() const { return _jetCost; }
    int32_t GetRobotCase() const { return _robotCase; }
    int32_t GetEvent12Prototype() const { return _event12Prototype; }
    int32_t GetEquipment() const { return _equipment; }
    int32_t GetRestoreRequirements() const { return _restoreRequirements; }
    float GetSmallValue() const { return _smallValue; }
    const engine::Vec3& GetMuzzle(int side) const { return side == 1 ? _muzzle1 : _muzzle0; }
    uint8_t GetShownNumber() const { return _shownNumber; }
    // The third flag byte: a robot not driven by players but kept in the
    // world's second robot set.
    uint8_t GetThirdFlag() const { return _byte14; }

    // Lets tests set values without a file.
    void SetBases(int32_t armour, int32_t shield, int32_t capacity, int32_t extraCapacity)
    {
        _armourBase = armour;
        _shieldBase = shield;
        _capacityBase = capacity;
        _extraCapacityBase = extraCapacity;
    }
    void SetRobotCase(int32_t robotCase) { _robotCase = robotCase; }

private:
    int32_t _armourBase = 0;
    int32_t _shieldBase = 0;
    int32_t _capacityBase = 0;
    int32_t _extraCapacityBase = 0;
    uint8_t _byte5 = 0;
    int32_t _cost = -1;
    int32_t _jetCost = -1;
    int32_t _robotCase = 0;
    int32_t _event12Prototype = 0;
    int32_t _value10 = 0;
    int32_t _equipment = 0;
    uint8_t _byte11 = 0;
    int32_t _value12 = 1;
    int32_t _value13 = 0;
    uint8_t _byte14 = 0;
    int32_t _restoreRequirements = 0;
    int32_t _value15b = 0;
    int32_t _value15c = 0;
    uint8_t _byte16 = 0;
    uint8_t _bytes17[3] = {};
    float _smallValue = 0.01f;
    engine::Vec3 _muzzle1{0.0f, 0.0f, 0.0f};
    engine::Vec3 _muzzle0{0.0f, 0.0f, 0.0f};
    uint8_t _shownNumber = 0;
};
