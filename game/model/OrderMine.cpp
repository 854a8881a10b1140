/*
 * Keeps a mine's counter and attack radius after the base state: the file holds them as two 32-bit
 * fields in that order after the state, and the XML gives each as the Value attribute of its own
 * child.
 */
#include "game/model/OrderMine.h"

#include "game/model/FileFields.h"
#include "game/model/OrderXml.h"

void OrderMine::CopyFrom(const Order& other)
{
    Order::CopyFrom(other);
    if (const auto* same = dynamic_cast<const OrderMine*>(&other)) {
        _counter = same->_counter;
        _attackRadius = same->_attackRadius;
    }
}

void OrderMine::ReadFromFile(FileBuffer& file)
{
    Order::ReadFromFile(file);
    ReadField(file, _counter);
    ReadField(file, _attackRadius);
}

void OrderMine::LoadFromXml(const tinyxml2::XMLElement* element)
{
    Order::LoadFromXml(element);
    _counter = ReadOrderChildInt(element, "Counter", "Value");
    _attackRadius = ReadOrderChildInt(element, "AttackRadius", "Value");
}

void OrderMine::Reset(int32_t kind)
{
    Order::Reset(kind);
    _counter = kDefaultCounter;
    _attackRadius = kDefaultAttackRadius;
}
