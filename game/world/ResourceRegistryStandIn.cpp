#include "game/world/ResourceRegistryStandIn.h"

#include "game/world/MaterialTable.h"
#include "game/world/ModelRegistry.h"
#include "game/world/ParticleEffectTable.h"

namespace {

ResourceRegistry* s_registry = nullptr;

} // namespace

bool RegistryList::Load(int32_t n)
{
    if (n < 1 || n > Size())
        return false;
    RegistryEntry& entry = _entries[static_cast<size_t>(n - 1)];
    if (entry.handle == -1)
        return false;
    if (entry.handle == 0) {
        switch (_kind) {
        case kModels:
            entry.handle = ModelGet(entry.name);
            break;
        case kShaders:
            entry.handle = MaterialGet(entry.name);
            break;
        case kEffects: {
            const int32_t effect = ParticleEffectGet(entry.name);
            entry.handle = effect != 0 ? effect : -1;
            break;
        }
        default:
            break;
        }
    }
    return entry.handle != -1;
}

RegistryEntry* RegistryList::Get(int32_t n)
{
    if (!Load(n))
        return nullptr;
    return &_entries[static_cast<size_t>(n - 1)];
}

const char* RegistryList::GetName(int32_t n) const
{
    if (n < 1 || n > Size())
        return nullptr;
    return _entries[static_cast<size_t>(n - 1)].name.c_str();
}

void SetResourceRegistry(ResourceRegistry* registry)
{
    s_registry = registry;
}

ResourceRegistry* GetResourceRegistry()
{
    return s_registry;
}
