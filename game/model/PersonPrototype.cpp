#include "game/model/PersonPrototype.h"

#include "game/model/Person.h"

std::unique_ptr<Entity> PersonPrototype::CreateInstance() const
{
    return std::make_unique<Person>();
}
