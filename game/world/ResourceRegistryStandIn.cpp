/*
 * Keeps the one registry pointer the game reads; it is null until one is set.
 */
#include "game/world/ResourceRegistryStandIn.h"

namespace {

ResourceRegistry* s_registry = nullptr;

} // namespace

void SetResourceRegistry(ResourceRegistry* registry)
{
    s_registry = registry;
}

ResourceRegistry* GetResourceRegistry()
{
    return s_registry;
}
