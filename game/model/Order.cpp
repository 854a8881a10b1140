/*
 * Makes the order for a kind number and gives the base order its shared part, the state word,
 * which each derived class's copy, file, XML and reset methods handle before their own fields.
 */
#include "game/model/Order.h"

#include "game/model/FileFields.h"
#include "game/model/OrderExtract.h"
#include "game/model/OrderMigrate.h"
#include "game/model/OrderMine.h"
#include "game/model/OrderMonster.h"
#include "game/model/OrderRocket.h"
#include "game/model/OrderStayAnim.h"
#include "game/model/OrderTurret.h"
#include "game/model/OrderXml.h"

std::unique_ptr<Order> Order::Create(int32_t kind)
{
    switch (kind) {
    case kStayAnim:
        return std::make_unique<OrderStayAnim>();
    case kMonster:
        return std::make_unique<OrderMonster>();
    case kTurret:
        return std::make_unique<OrderTurret>();
    case kRocket:
        return std::make_unique<OrderRocket>();
    case kMigrate:
        return std::make_unique<OrderMigrate>();
    case kMine:
        return std::make_unique<OrderMine>();
    case kExtract:
        return std::make_unique<OrderExtract>();
    default:
        // Any other kind, kPlain or unknown, gives a base order whose kind stays kPlain.
        return std::make_unique<Order>();
    }
}

void Order::CopyFrom(const Order& other)
{
    _state = other._state;
}

void Order::ReadFromFile(FileBuffer& file)
{
    ReadField(file, _state);
}

void Order::LoadFromXml(const tinyxml2::XMLElement* element)
{
    _state = ReadOrderInt(element, "State");
}

void Order::Reset(int32_t kind)
{
    _kind = kind;
    _state = 0;
    // The third word is cleared here as well, so OrderMonster sets its own third word again after
    // this call.
    _thirdWord = 0;
}
