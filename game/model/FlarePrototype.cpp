#include "game/model/FlarePrototype.h"

#include "game/model/FileFields.h"
#include "game/model/Flare.h"

FlarePrototype::FlarePrototype()
{
    SetFlags(GetFlags() | kFlagGlobal);
}

bool FlarePrototype::ReadFromFile(FileBuffer& file)
{
    if (!ObjectPrototype::ReadFromFile(file))
        return false;
    ReadField(file, _flareValue);
    return true;
}

std::unique_ptr<Entity> FlarePrototype::CreateInstance() const
{
    return std::make_unique<Flare>();
}
