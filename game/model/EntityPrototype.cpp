/*
 * Base prototype behaviour: reads id, name and flags in that order, makes a plain Entity, and
 * binds instances to this prototype.
 */
#include "game/model/EntityPrototype.h"

#include "game/model/Entity.h"
#include "game/model/FileFields.h"

bool EntityPrototype::ReadFromFile(FileBuffer& file)
{
    uint32_t id = 0;
    ReadField(file, id);
    // The id is read unsigned and kept as the same bits in a signed field.
    _id = static_cast<int32_t>(id);
    ReadFileText(file, _name);
    ReadField(file, _flags);
    return true;
}

std::unique_ptr<Entity> EntityPrototype::CreateInstance() const
{
    return std::make_unique<Entity>();
}

void EntityPrototype::ApplyTo(Entity& instance, intptr_t argument) const
{
    instance.SetPrototype(this);
}
