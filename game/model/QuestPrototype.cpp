/*
 * A quest template: the active's file body followed by one integer value. It creates empty Quest
 * instances.
 */
#include "game/model/QuestPrototype.h"

#include "game/model/FileFields.h"
#include "game/model/Quest.h"

bool QuestPrototype::ReadFromFile(FileBuffer& file)
{
    if (!ActivePrototype::ReadFromFile(file))
        return false;
    // A failed read of the value still returns true, and the value keeps what it held before.
    ReadField(file, _value);
    return true;
}

std::unique_ptr<Entity> QuestPrototype::CreateInstance() const
{
    return std::make_unique<Quest>();
}
