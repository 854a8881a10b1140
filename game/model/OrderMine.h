/*
 * Declares the mine order, a counter and an attack radius that start at the defaults below, return
 * to them on Reset, and otherwise come from the file, the XML or a copy.
 */
#pragma once

#include "game/model/Order.h"

// A mine: its values are the server's; the client keeps them.
class OrderMine : public Order {
public:
    static constexpr int32_t kDefaultCounter = 375;
    static constexpr int32_t kDefaultAttackRadius = 200;

    OrderMine()
        : Order(kMine)
    {
    }

    void CopyFrom(const Order& other) override;
    void ReadFromFile(FileBuffer& file) override;
    void LoadFromXml(const tinyxml2::XMLElement* element) override;
    void Reset(int32_t kind) override;

    int32_t GetCounter() const { return _counter; }
    int32_t GetAttackRadius() const { return _attackRadius; }

private:
    int32_t _counter = kDefaultCounter;
    int32_t _attackRadius = kDefaultAttackRadius;
};
