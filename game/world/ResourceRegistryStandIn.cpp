#include "game/world/ResourceRegistryStandIn.h"

namespace {

ResourceRegistry* s_registry = nullptr;
int s_releaseCalls = 0;

} // namespace

void SetResourceRegistry(ResourceRegistry* registry)
{
    s_registry = registry;
}

ResourceRegistry* GetResourceRegistry()
{
    return s_registry;
}

void ReleaseRenderResources()
{
    ++s_releaseCalls;
}

int GetReleaseRenderResourcesCalls()
{
    return s_releaseCalls;
}
