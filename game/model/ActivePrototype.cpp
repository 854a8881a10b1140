/*
 * Reads the file record of an active prototype, creates Active instances, resets an instance to
 * the prototype's starting state, and plays the prototype's sound events.
 */
#include "game/model/ActivePrototype.h"

#include "game/model/Active.h"
#include "game/model/FileFields.h"
#include "game/render3d/ResourceRegistry.h"
#include "game/render3d/SoundPlayer.h"

ActivePrototype::ActivePrototype()
{
    // The OR keeps any flags that the base constructor already set.
    SetFlags(GetFlags() | kFlagGlobal);
}

bool ActivePrototype::ReadFromFile(FileBuffer& file)
{
    // The base fields come first in the record, and the reads below must follow the file's field
    // order.
    if (!ObjectPrototype::ReadFromFile(file))
        return false;
    ReadField(file, _maxDurability);
    ReadFileText(file, _text);
    _animations.Read(file);
    _soundEvents.Read(file);
    ReadField(file, _deathEffect);
    ReadField(file, _icon);
    ReadField(file, _startNation);
    ReadField(file, _blockingClass);
    return true;
}

std::unique_ptr<Entity> ActivePrototype::CreateInstance() const
{
    // `new T`, not make_unique's `new T()`: every member has an initial
    // value of its own, and zero-filling the whole object first is wasted.
    return std::unique_ptr<Entity>(new Active);
}

void ActivePrototype::ApplyTo(Entity& instance, intptr_t argument) const
{
    ObjectPrototype::ApplyTo(instance, argument);
    // The base part applies to any entity; the durability, animation and nation part applies only
    // to actives.
    if (!instance.IsA(Kind::kActive))
        return;
    Active& active = static_cast<Active&>(instance);
    // The false argument passes no notification, since this is initial state.
    active.SetParam(Active::kParamDurability, _maxDurability, false);
    // Stay is started only when it is not already playing and the current animation's priority is
    // below 1.
    if (active.GetAnimation() != Animation::kStay && Active::AnimationPriority(active.GetAnimation()) < 1)
        active.PlayAnimation(Animation::kStay);
    active.SetDeathState(0);
    active.SetParam(Active::kParamNation, _startNation, false);
}

void ActivePrototype::PlaySoundEvent(int32_t soundEvent, const engine::Vec3& point) const
{
    SoundPlayer* player = SoundPlayer::GetInstance();
    if (!player->IsEnabled() || player->IsPaused())
        return;
    const SoundEventEntry* entry = _soundEvents.Pick(soundEvent);
    ResourceRegistry* registry = GetResourceRegistry();
    if (!entry || !registry)
        return;
    // A sound index with no name in the registry plays nothing.
    if (const char* name = registry->GetSounds().GetName(entry->sound))
        player->PlayAt(name, point);
}
