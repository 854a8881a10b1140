#include "game/model/HeroPrototype.h"

#include "game/model/Hero.h"

std::unique_ptr<Entity> HeroPrototype::CreateInstance() const
{
    return std::make_unique<Hero>();
}
