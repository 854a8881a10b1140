/*
 * Decides whether an entity is out of play: null, released, not an active, flagged out of play by
 * its prototype, or low on durability.
 */
#include "game/model/EntityDisabled.h"

#include "game/model/Active.h"
#include "game/model/EntityPrototype.h"

namespace {

constexpr uint32_t kFlagOutOfPlay = 0x400;

} // namespace

bool IsEntityDisabled(const Entity* entity)
{
    if (!entity || entity->IsReleased() || !entity->IsA(Kind::kActive))
        return true;
    const EntityPrototype* prototype = entity->GetPrototype();
    if (prototype && prototype->HasFlags(kFlagOutOfPlay))
        return true;
    // A durability of 0.5 counts as disabled; exactly 1.0 does not.
    return entity->GetParam(Active::kParamDurability) < 1.0;
}
