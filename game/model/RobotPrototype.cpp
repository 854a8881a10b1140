/*
 * Reads a robot prototype's part of the prototype file after the person body, creates Robot
 * instances and gives each the prototype's speed on top of the person's start values. ReadFromFile
 * must read the fields in exactly the file's order, because each ReadField advances the one shared
 * cursor.
 */
#include "game/model/RobotPrototype.h"

#include "game/model/FileFields.h"
#include "game/model/Robot.h"

#include <algorithm>

bool RobotPrototype::ReadFromFile(FileBuffer& file)
{
    // A failed person body stops the read before any robot field is read.
    if (!PersonPrototype::ReadFromFile(file))
        return false;
    ReadField(file, _armourBase);
    ReadField(file, _shieldBase);
    ReadField(file, _capacityBase);
    ReadField(file, _extraCapacityBase);
    ReadField(file, _byte5);
    ReadField(file, _cost);
    ReadField(file, _jetCost);
    ReadField(file, _robotCase);
    ReadField(file, _event12Prototype);
    ReadField(file, _value10);
    ReadField(file, _equipment);
    ReadField(file, _byte11);
    ReadField(file, _value12);
    ReadField(file, _value13);
    ReadField(file, _byte14);
    ReadField(file, _restoreRequirements);
    ReadField(file, _value15b);
    ReadField(file, _value15c);
    ReadField(file, _byte16);
    for (uint8_t& value : _bytes17)
        ReadField(file, value);
    ReadField(file, _smallValue);
    // Muzzle 1 comes before muzzle 0 in the file.
    ReadVec3Field(file, _muzzle1);
    ReadVec3Field(file, _muzzle0);
    ReadField(file, _shownNumber);
    uint32_t count = 0;
    ReadField(file, count);
    count = BoundCount(count, file, 4);
    // The handles mean nothing here: skipped, as far as they are present.
    file.SetCursor(std::min(file.GetSize(), file.GetCursor() + count * 4));
    // The read succeeds even when the handle list is cut short, because the cursor above is
    // clamped to the file size.
    return true;
}

std::unique_ptr<Entity> RobotPrototype::CreateInstance() const
{
    return std::make_unique<Robot>();
}

void RobotPrototype::ApplyTo(Entity& instance, intptr_t argument) const
{
    PersonPrototype::ApplyTo(instance, argument);
    // Only a Robot instance takes the speed parameter; other entity kinds keep just the person's
    // values.
    if (instance.IsRobot())
        instance.SetParam(Robot::kParamSpeed, GetSpeed(), false);
}
