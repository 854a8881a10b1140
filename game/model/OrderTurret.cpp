/*
 * Keeps a turret's values: only the attack radius is read from the file or the XML, while a copy
 * carries every field and Reset restores the defaults.
 */
#include "game/model/OrderTurret.h"

#include "game/model/FileFields.h"
#include "game/model/OrderXml.h"

void OrderTurret::CopyFrom(const Order& other)
{
    Order::CopyFrom(other);
    if (const auto* same = dynamic_cast<const OrderTurret*>(&other)) {
        _firstWord = same->_firstWord;
        _flag = same->_flag;
        _secondWord = same->_secondWord;
        _thirdWord = same->_thirdWord;
        _attackRadius = same->_attackRadius;
        _lastWord = same->_lastWord;
    }
}

void OrderTurret::ReadFromFile(FileBuffer& file)
{
    Order::ReadFromFile(file);
    // The other words are not read and keep their values until Reset or a copy.
    ReadField(file, _attackRadius);
}

void OrderTurret::LoadFromXml(const tinyxml2::XMLElement* element)
{
    Order::LoadFromXml(element);
    _attackRadius = ReadOrderChildInt(element, "AttackRadius", "Value");
}

void OrderTurret::Reset(int32_t kind)
{
    Order::Reset(kind);
    _firstWord = 0;
    _flag = 0;
    _secondWord = 0;
    _thirdWord = 0;
    _attackRadius = kDefaultAttackRadius;
    _lastWord = 0;
}
