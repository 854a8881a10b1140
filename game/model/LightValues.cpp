/*
 * Reads the light fields in file order; the flag is a single byte, seeded with the current value
 * so that an unread byte keeps it.
 */
#include "game/model/LightValues.h"

#include "game/model/FileFields.h"

void LightValues::Read(FileBuffer& file)
{
    ReadField(file, type);
    uint8_t flagByte = flag ? 1 : 0;
    ReadField(file, flagByte);
    flag = flagByte != 0;
    ReadVec3Field(file, colour);
    ReadField(file, radius);
    ReadVec3Field(file, second);
    ReadField(file, period);
    ReadField(file, numbered);
}
