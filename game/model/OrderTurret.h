/*
 * Declares the turret order, whose attack radius starts at 2000 and is the one field with a
 * getter; the other words and the flag are set only by Reset and CopyFrom in this code.
 */
#pragma once

#include "game/model/Order.h"

// A turret: its values are the server's; the client keeps them.
class OrderTurret : public Order {
public:
    static constexpr int32_t kDefaultAttackRadius = 2000;

    OrderTurret()
        : Order(kTurret)
    {
    }

    void CopyFrom(const Order& other) override;
    void ReadFromFile(FileBuffer& file) override;
    void LoadFromXml(const tinyxml2::XMLElement* element) override;
    void Reset(int32_t kind) override;

    int32_t GetAttackRadius() const { return _attackRadius; }

private:
    int32_t _firstWord = 0;
    uint8_t _flag = 0;
    int32_t _secondWord = 0;
    int32_t _thirdWord = 0;
    int32_t _attackRadius = kDefaultAttackRadius;
    int32_t _lastWord = 0;
};
