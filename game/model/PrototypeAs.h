#pragma once

#include "game/model/Entity.h"
#include "game/model/EntityPrototype.h"

// The entity's prototype as the prototype class P; null when it has none or
// one of another class.
template <typename P>
const P* PrototypeAs(const Entity& entity)
{
    const EntityPrototype* prototype = entity.GetPrototype();
    return prototype && prototype->IsA(P::kCode) ? static_cast<const P*>(prototype) : nullptr;
}
