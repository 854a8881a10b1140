/*
 * Reads emitter templates from the prototype file and makes Emitter instances from them.
 */
#include "game/model/EmitterPrototype.h"

#include "game/model/Emitter.h"
#include "game/model/FileFields.h"

bool EmitterPrototype::ReadFromFile(FileBuffer& file)
{
    // A failed base read returns false before any emitter field is read, so the defaults remain.
    if (!ObjectPrototype::ReadFromFile(file))
        return false;
    ReadField(file, _spawnedPrototype);
    ReadField(file, _spawnRadius);
    ReadField(file, _secondRadius);
    ReadField(file, _maxSpawns);
    ReadField(file, _activePeriod);
    ReadField(file, _pausePeriod);
    ReadField(file, _spawnsPerPeriod);
    ReadField(file, _cycles);
    return true;
}

std::unique_ptr<Entity> EmitterPrototype::CreateInstance() const
{
    return std::make_unique<Emitter>();
}
