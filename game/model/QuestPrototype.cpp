#include "game/model/QuestPrototype.h"

#include "game/model/Quest.h"

std::unique_ptr<Entity> QuestPrototype::CreateInstance() const
{
    return std::make_unique<Quest>();
}
