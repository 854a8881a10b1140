#pragma once

#include "game/model/OrderMonster.h"

// A creature that migrates: a monster's values without the range radius.
class OrderMigrate : public Order {
public:
    OrderMigrate()
        : Order(kMigrate)
    {
    }

    void CopyFrom(const Order& other) override;
    void ReadFromFile(FileBuffer& file) override;
    void LoadFromXml(const tinyxml2::XMLElement* element) override;
    void Reset(int32_t kind) override;

    const MonsterValues& GetValues() const { return _values; }

private:
    MonsterValues _values;
};
