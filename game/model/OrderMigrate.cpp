/*
 * Keeps MonsterValues after the base state and hands reading, copying and resetting to them, with
 * no range radius after them in the file.
 */
#include "game/model/OrderMigrate.h"

void OrderMigrate::CopyFrom(const Order& other)
{
    Order::CopyFrom(other);
    if (const auto* same = dynamic_cast<const OrderMigrate*>(&other))
        _values = same->_values;
}

void OrderMigrate::ReadFromFile(FileBuffer& file)
{
    Order::ReadFromFile(file);
    _values.ReadFromFile(file);
}

void OrderMigrate::LoadFromXml(const tinyxml2::XMLElement* element)
{
    Order::LoadFromXml(element);
    _values.LoadFromXml(element);
}

void OrderMigrate::Reset(int32_t kind)
{
    Order::Reset(kind);
    _values = MonsterValues();
}
