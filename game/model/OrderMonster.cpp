/*
 * Reads the monster values shared with migrating creatures and builds the monster order on them:
 * the base state, then the values, then its range radius. A file read forces the counter to a
 * fixed restart value, while XML keeps the loaded one. The third word is 4 from construction and
 * after every Reset.
 */
#include "game/model/OrderMonster.h"

#include "game/model/FileFields.h"
#include "game/model/OrderXml.h"

void MonsterValues::ReadFromFile(FileBuffer& file)
{
    // flagA, flagB, word and references are not read and keep their values.
    ReadField(file, counter);
    ReadField(file, stayToWalk);
    ReadField(file, radiusStayToAttack);
    ReadField(file, radiusAttackToStay);
    ReadField(file, targetId);
    // Three floats, x, y and z, come right after the target id.
    for (float& coordinate : centre)
        ReadField(file, coordinate);
}

void MonsterValues::LoadFromXml(const tinyxml2::XMLElement* element)
{
    counter = ReadOrderChildInt(element, "Counter", "Value");
    stayToWalk = ReadOrderChildFloat(element, "StayToWalk", "Value");
    radiusStayToAttack = ReadOrderChildInt(element, "RadiusStayToAttack", "Value");
    radiusAttackToStay = ReadOrderChildInt(element, "RadiusAttackToStay", "Value");
    // The target id comes from the "Index" attribute, not "Value".
    targetId = ReadOrderChildInt(element, "TargetId", "Index");
    centre[0] = ReadOrderChildFloat(element, "CenterRange", "X");
    centre[1] = ReadOrderChildFloat(element, "CenterRange", "Y");
    centre[2] = ReadOrderChildFloat(element, "CenterRange", "Z");
}

OrderMonster::OrderMonster()
    : Order(kMonster)
{
    SetThirdWord(kThirdWord);
}

void OrderMonster::CopyFrom(const Order& other)
{
    Order::CopyFrom(other);
    if (const auto* same = dynamic_cast<const OrderMonster*>(&other)) {
        _values = same->_values;
        _rangeRadius = same->_rangeRadius;
        _lastWord = same->_lastWord;
    }
}

void OrderMonster::ReadFromFile(FileBuffer& file)
{
    Order::ReadFromFile(file);
    _values.ReadFromFile(file);
    ReadField(file, _rangeRadius);
    // The server restarts the monster's counter; the stored one is not used.
    _values.counter = kCounterAfterRead;
}

void OrderMonster::LoadFromXml(const tinyxml2::XMLElement* element)
{
    Order::LoadFromXml(element);
    _values.LoadFromXml(element);
    _rangeRadius = ReadOrderChildInt(element, "RadiusRange", "Value");
}

void OrderMonster::Reset(int32_t kind)
{
    Order::Reset(kind);
    // Needed again because Order::Reset has just cleared the third word to 0.
    SetThirdWord(kThirdWord);
    _values = MonsterValues();
    _rangeRadius = 0;
    _lastWord = 0;
}
