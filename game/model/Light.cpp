/*
 * Reads a light's values after its object body, adds it to the frame's dynamic light list at its
 * absolute position, and animates its colour on each entity tick. A pulsing light scales the full
 * colour by a sine of its tick phase. A fading light scales it by a cosine down to black, and a
 * light made by the client then deletes itself. With a light prototype, the full colour comes from
 * the prototype, so each tick scales that colour rather than the last scaled one.
 */
#include "game/model/Light.h"

#include "game/model/LightPrototype.h"
#include "game/model/ModelTick.h"
#include "game/model/SubjectEvents.h"
#include "game/render3d/DrawQueue.h"
#include "game/model/EntityWorld.h"

#include <cmath>
#include <numbers>

bool Light::ReadFromFile(FileBuffer& file)
{
    // The object's result is kept, but the light values are read regardless.
    const bool usable = Object::ReadFromFile(file);
    _values.Read(file);
    return usable;
}

void Light::PrepareRender(const float* context, bool force, bool batch)
{
    const engine::Vec3 point = GetAbsolutePosition();
    const float position[3] = {point.x, point.y, point.z};
    const float second[3] = {_values.second.x, _values.second.y, _values.second.z};
    DynamicLightAdd(position, second, _values.radius, _values.colour.x, _values.colour.y, _values.colour.z);
}

int Light::HandleEvent(int type, intptr_t a, intptr_t b)
{
    if (type == kEntityTick)
        AnimateColour();
    // A faded light may be deleted above: the object's own handling still
    // runs on the released entity, as for any entity deleted in a tick.
    return Object::HandleEvent(type, a, b);
}

engine::Vec3 Light::FullColour() const
{
    const EntityPrototype* prototype = GetPrototype();
    if (prototype && prototype->IsA(LightPrototype::kCode))
        return static_cast<const LightPrototype*>(prototype)->GetValues().colour;
    return _values.colour;
}

void Light::AnimateColour()
{
    if (_values.type != kPulsing && _values.type != kFading)
        return;
    uint32_t period = 0;
    // The period in ticks is milliseconds divided by 40, rounded down, with at least 1 for any
    // positive period: 1000 ms gives 25, 30 ms gives 1, and 0 or less gives 0.
    if (_values.period > 0)
        period = _values.period < kTickMilliseconds ? 1 : static_cast<uint32_t>(_values.period / kTickMilliseconds);
    if (_values.type == kPulsing) {
        if (period == 0)
            return;
        ++_ticks;
        // For a period of 25 at tick 13, the phase is 0.52 and the sine is about 0.998; at tick 25
        // the phase wraps to 0 and the light goes black.
        const double phase = static_cast<double>(_ticks % period) / period;
        _values.colour = FullColour() * static_cast<float>(std::sin(phase * std::numbers::pi));
        return;
    }
    // Once faded the light stays dark: the phase would wrap to full colour.
    if (period != 0 && _ticks < period) {
        ++_ticks;
        const double phase = static_cast<double>(_ticks) / period;
        // The last tick sets exact zero because cos(pi/2) in floating point is not exactly 0. With
        // a period of 25 at tick 10, the phase is 0.4 and the factor is cos(0.2 pi), about 0.809.
        _values.colour = _ticks >= period ? engine::Vec3{0.0f, 0.0f, 0.0f}
                                          : FullColour() * static_cast<float>(std::cos(phase * std::numbers::pi / 2.0));
    }
    // Server id 0 or -1 marks a light made by the client, the same test the object uses on death.
    const bool madeByClient = GetServerId() == 0 || GetServerId() == -1;
    // With a period of 0, the test `_ticks >= 0` holds at once, so a client-made fading light with
    // no period is deleted on its first tick.
    if (_ticks >= period && madeByClient && !IsReleased()) {
        if (EntityWorld* world = GetWorld())
            world->DeleteEntity(this);
    }
}
