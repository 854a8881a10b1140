#include "game/model/ItemPrototype.h"

#include "game/model/Item.h"

std::unique_ptr<Entity> ItemPrototype::CreateInstance() const
{
    return std::make_unique<Item>();
}
