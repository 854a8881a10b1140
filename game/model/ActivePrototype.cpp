#include "game/model/ActivePrototype.h"

#include "game/model/Active.h"
#include "game/model/FileFields.h"

ActivePrototype::ActivePrototype()
{
    SetFlags(GetFlags() | kFlagGlobal);
}

bool ActivePrototype::ReadFromFile(FileBuffer& file)
{
    if (!ObjectPrototype::ReadFromFile(file))
        return false;
    ReadField(file, _maxDurability);
    ReadFileText(file, _text);
    _animations.Read(file);
    _soundEvents.Read(file);
    ReadField(file, _deathEffect);
    ReadField(file, _icon);
    ReadField(file, _startNation);
    ReadField(file, _blockingClass);
    return true;
}

std::unique_ptr<Entity> ActivePrototype::CreateInstance() const
{
    return std::make_unique<Active>();
}
