/*
 * Runs an effect's particle emitter over its life. Creation and each tick arrive through
 * HandleEvent: Start makes the emitter and sets the life from the prototype's duration, and Tick
 * advances it through Advance and counts the life down. PrepareRender hands the emitter to the
 * draw queue. An unattached effect feeds the emitter points between its last and current position,
 * relative to _origin, which PrepareRender then uses as the translation of an otherwise identity
 * matrix.
 */
#include "game/model/Effect.h"

#include "game/model/EffectPrototype.h"
#include "game/model/FileFields.h"
#include "game/model/GameSettings.h"
#include "game/model/ModelTick.h"
#include "game/model/PrototypeAs.h"
#include "game/model/SubjectEvents.h"
#include "game/render3d/DrawQueue.h"
#include "game/render3d/ParticleEmitter.h"
#include "game/render3d/ResourceRegistry.h"
#include "game/model/EntityWorld.h"

namespace {

// A tick advances an emitter that follows the effect in eight short steps,
// so that its particles spread along the path.
constexpr int kSubSteps = 8;
// Eight steps of 5 ms make 40 ms of particle time per tick.
constexpr int32_t kSubStepMilliseconds = 5;

} // namespace

bool Effect::ReadFromFile(FileBuffer& file)
{
    // The base result is returned only after the effect's own fields are read, so the whole record
    // is consumed even when the entity is unusable.
    const bool usable = Object::ReadFromFile(file);
    ReadVec3Field(file, _origin);
    ReadVec3Field(file, _lastEmitterPosition);
    ReadField(file, _life);
    return usable;
}

void Effect::Start()
{
    // A running emitter is kept; Advance clears this id before calling Start when it wants a new
    // one.
    if (_particleSystem != 0)
        return;
    const EffectPrototype* prototype = PrototypeAs<EffectPrototype>(*this);
    if (!prototype)
        return;
    // A zero duration leaves the life as it is, which is kUntilParticlesEnd unless it was read or
    // set otherwise.
    if (prototype->GetDuration() != 0)
        _life = static_cast<int32_t>(MsToTicks(prototype->GetDuration()));
    if (prototype->GetParticleEffect() == 0)
        return;
    ResourceRegistry* registry = GetResourceRegistry();
    const ResourceEntry* entry =
        registry ? registry->GetEffects().Get(static_cast<int32_t>(prototype->GetParticleEffect())) : nullptr;
    // On any of these failures _particleSystem stays 0, and the next Advance either retries Start
    // (no life) or ends the effect by zeroing its life.
    if (!entry || entry->handle <= 0)
        return;
    _particleSystem = ParticleEmitterCreate(entry->handle);
    if (_particleSystem == 0)
        return;
    ForgetModelInstance();
    const EmitterPosition start;
    ParticleEmitterUpdateById(_particleSystem, 0, &start);
}

bool Effect::Advance(int32_t milliseconds, const EmitterPosition* position)
{
    // With no emitter the update is not called, and the effect is treated as ended.
    if (_particleSystem != 0 && ParticleEmitterUpdateById(_particleSystem, milliseconds, position) != 0)
        return true;
    // Example: an effect with no life whose particles die out gets a fresh emitter and so loops;
    // one with a life gets life 0, and Tick deletes it in this same tick.
    if (_life == kUntilParticlesEnd) {
        _particleSystem = 0;
        Start();
    } else {
        _life = 0;
    }
    return false;
}

void Effect::Tick()
{
    if (_particleSystem == 0)
        Start();
    const EffectPrototype* prototype = PrototypeAs<EffectPrototype>(*this);
    if (prototype && !prototype->IsAttached()) {
        const engine::Vec3 p = GetAbsolutePosition();
        // Worked numbers: last (0,0,0), now (80,0,0), origin (0,0,0) give a step of (10,0,0), and
        // the eight points run from (10,0,0) to (80,0,0), ending at the current position minus
        // _origin.
        const engine::Vec3 step = (p - _lastEmitterPosition) * (1.0f / kSubSteps);
        engine::Vec3 point = _lastEmitterPosition - _origin;
        for (int i = 0; i < kSubSteps; ++i) {
            point = point + step;
            EmitterPosition at;
            at.x = point.x;
            at.y = point.y;
            at.z = point.z;
            Advance(kSubStepMilliseconds, &at);
        }
        _lastEmitterPosition = p;
    } else if (prototype) {
        // An attached emitter is placed by the effect's own instance matrix, so it advances once
        // and gets no position.
        Advance(kTickMilliseconds, nullptr);
    }
    if (_life != kUntilParticlesEnd) {
        // The life is tested before the decrement: a life of 1 survives this tick with 0 left, and
        // the effect is deleted on the next tick, when 0 is seen.
        const int32_t before = _life--;
        if (before == 0) {
            if (EntityWorld* world = GetWorld())
                world->DeleteEntity(this);
        }
    }
}

int Effect::HandleEvent(int type, intptr_t a, intptr_t b)
{
    if (type == kEntityCreated)
        Start();
    else if (type == kEntityTick && !IsReleased())
        Tick();
    // Every event, handled here or not, reaches Object, and Object's answer is returned.
    return Object::HandleEvent(type, a, b);
}

void Effect::PrepareRender(const float* context, bool force, bool batch)
{
    ModelInstance& instance = Instance();
    // The instance is refilled when CreateModelInstance reports true or when Start swapped in
    // another emitter id; the matrix is then rebuilt.
    if (CreateModelInstance() || instance.model != _particleSystem) {
        instance.kind = ModelInstance::kKindParticleEmitter;
        instance.model = _particleSystem;
        instance.material = 0;
        force = true;
    }
    const EffectPrototype* prototype = PrototypeAs<EffectPrototype>(*this);
    if (TakeDirtyMarks(force)) {
        // As for actives, the x scale alone says whether to scale: 0 or 1
        // leaves every axis as it is.
        const bool scaled = instance.scale[0] != 0.0f && instance.scale[0] != 1.0f;
        if (prototype && prototype->IsAttached()) {
            BuildInstanceMatrix(context, scaled);
        } else {
            // The particles move in world coordinates: identity axes at the
            // origin the emitter's points are relative to.
            BuildInstanceMatrix(context, scaled, _origin, Axes{});
        }
    }
    DrawQueueAddModel(&instance);
}
