/*
 * Reads a light template's values after the object template and makes Light instances. Applying it
 * copies the values into a light, and lights marked numbered take their number from one counter
 * shared by every light prototype.
 */
#include "game/model/LightPrototype.h"

#include "game/model/Light.h"

namespace {

int32_t g_lastLightNumber = 0;

} // namespace

bool LightPrototype::ReadFromFile(FileBuffer& file)
{
    if (!ObjectPrototype::ReadFromFile(file))
        return false;
    _values.Read(file);
    return true;
}

std::unique_ptr<Entity> LightPrototype::CreateInstance() const
{
    return std::make_unique<Light>();
}

void LightPrototype::ApplyTo(Entity& instance, intptr_t argument) const
{
    ObjectPrototype::ApplyTo(instance, argument);
    // For an entity that is not a light, only the object part applies.
    if (!instance.IsA(Kind::kLight))
        return;
    auto& light = static_cast<Light&>(instance);
    light.SetValues(_values);
    if (_values.numbered != 0) {
        light.SetLightNumber(NextSequenceNumber(g_lastLightNumber));
    }
}

void LightPrototype::ResetLightNumbers()
{
    g_lastLightNumber = 0;
}
