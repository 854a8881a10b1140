#pragma once

#include "game/model/Order.h"

#include <cstdint>
#include <set>

// The values a monster and a migrating creature share: what the server's
// behaviour uses to wander, chase and return.
struct MonsterValues {
    int32_t counter = 0;
    uint8_t flagA = 0;
    uint8_t flagB = 0;
    int32_t targetId = 0;
    int32_t word = 0;
    float stayToWalk = 0.5f;
    int32_t radiusStayToAttack = 2000;
    int32_t radiusAttackToStay = 2000;
    float centre[3] = {0.0f, 0.0f, 0.0f};
    std::set<uint32_t> references;

    // counter, stay-to-walk chance, the two radii, target id and centre, in
    // file order.
    void ReadFromFile(FileBuffer& file);
    // "Counter", "StayToWalk", the two radii, "TargetId" and "CenterRange".
    void LoadFromXml(const tinyxml2::XMLElement* element);
};

// A monster: its values are the server's; the client keeps them.
class OrderMonster : public Order {
public:
    // What the counter read from a file becomes.
    static constexpr int32_t kCounterAfterRead = 10;
    static constexpr int32_t kThirdWord = 4;

    OrderMonster();

    void CopyFrom(const Order& other) override;
    void ReadFromFile(FileBuffer& file) override;
    void LoadFromXml(const tinyxml2::XMLElement* element) override;
    void Reset(int32_t kind) override;

    const MonsterValues& GetValues() const { return _values; }
    MonsterValues& GetValues() { return _values; }
    int32_t GetRangeRadius() const { return _rangeRadius; }
    int32_t GetLastWord() const { return _lastWord; }

private:
    MonsterValues _values;
    int32_t _rangeRadius = 0;
    int32_t _lastWord = 0;
};
