/*
 * Reads a hero template from the file as a person body plus one extra value, and creates plain
 * hero instances.
 */
#include "game/model/HeroPrototype.h"

#include "game/model/FileFields.h"
#include "game/model/Hero.h"

bool HeroPrototype::ReadFromFile(FileBuffer& file)
{
    if (!PersonPrototype::ReadFromFile(file))
        return false;
    ReadField(file, _value);
    return true;
}

std::unique_ptr<Entity> HeroPrototype::CreateInstance() const
{
    return std::make_unique<Hero>();
}
