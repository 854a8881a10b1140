#include "game/model/Effect.h"

#include "game/model/FileFields.h"

bool Effect::ReadFromFile(FileBuffer& file)
{
    const bool usable = Object::ReadFromFile(file);
    ReadVec3Field(file, _origin);
    ReadVec3Field(file, _lastEmitterPosition);
    ReadField(file, _life);
    return usable;
}
