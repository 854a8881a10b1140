#include "game/model/LightPrototype.h"

#include "game/model/Light.h"

std::unique_ptr<Entity> LightPrototype::CreateInstance() const
{
    return std::make_unique<Light>();
}
