#include "game/model/Flare.h"

#include "game/model/FileFields.h"

bool Flare::ReadFromFile(FileBuffer& file)
{
    const bool usable = Object::ReadFromFile(file);
    ReadField(file, _flareValue);
    return usable;
}
