#include "game/model/ModifierPrototype.h"

#include "game/model/Modifier.h"

std::unique_ptr<Entity> ModifierPrototype::CreateInstance() const
{
    return std::make_unique<Modifier>();
}
