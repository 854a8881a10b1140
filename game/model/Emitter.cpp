#include "game/model/Emitter.h"

#include "game/model/FileFields.h"

bool Emitter::ReadFromFile(FileBuffer& file)
{
    const bool usable = Object::ReadFromFile(file);
    ReadField(file, _accumulator);
    ReadField(file, _kept[0]);
    ReadField(file, _tickCounter);
    ReadField(file, _kept[1]);
    ReadField(file, _kept[2]);
    ReadField(file, _kept[3]);
    uint32_t spawns = 0;
    ReadField(file, spawns);
    file.Skip(BoundCount(spawns, file, sizeof(uint32_t)) * sizeof(uint32_t));
    uint32_t unused = 0;
    ReadField(file, unused);
    return usable;
}
