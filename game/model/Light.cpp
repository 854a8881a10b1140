#include "game/model/Light.h"

#include "game/model/FileFields.h"

bool Light::ReadFromFile(FileBuffer& file)
{
    const bool usable = Object::ReadFromFile(file);
    ReadField(file, _type);
    uint8_t flag = _flag ? 1 : 0;
    ReadField(file, flag);
    _flag = flag != 0;
    ReadVec3Field(file, _colour);
    ReadField(file, _radius);
    ReadVec3Field(file, _second);
    ReadField(file, _period);
    ReadField(file, _numbered);
    return usable;
}
