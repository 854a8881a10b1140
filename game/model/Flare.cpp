/*
 * Reads the flare value after the object body and returns the body's result alone; CopyTo passes
 * the value on to flares only.
 */
#include "game/model/Flare.h"

#include "game/model/FileFields.h"

bool Flare::ReadFromFile(FileBuffer& file)
{
    const bool usable = Object::ReadFromFile(file);
    ReadField(file, _flareValue);
    return usable;
}

void Flare::CopyTo(Entity& other) const
{
    Object::CopyTo(other);
    if (other.IsA(Kind::kFlare))
        static_cast<Flare&>(other)._flareValue = _flareValue;
}
