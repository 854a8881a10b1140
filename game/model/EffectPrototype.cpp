/*
 * Reads effect templates from the prototype file and makes Effect instances from them.
 */
#include "game/model/EffectPrototype.h"

#include "game/model/Effect.h"
#include "game/model/FileFields.h"

EffectPrototype::EffectPrototype()
{
    SetFlags(GetFlags() | kFlagGlobal);
}

bool EffectPrototype::ReadFromFile(FileBuffer& file)
{
    if (!ObjectPrototype::ReadFromFile(file))
        return false;
    uint32_t attached = _attached ? 1 : 0;
    ReadField(file, attached);
    // Only bit 0 of the stored word counts as attached.
    _attached = (attached & 1) != 0;
    ReadField(file, _particleEffect);
    ReadField(file, _duration);
    return true;
}

std::unique_ptr<Entity> EffectPrototype::CreateInstance() const
{
    return std::make_unique<Effect>();
}
