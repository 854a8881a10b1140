/*
 * Holds one lazily created IntegritySystem; DestroyInstance deletes it and clears the pointer, so
 * a later GetInstance creates a new one.
 */
#include "game/screens/IntegritySystemStandIn.h"

namespace {

IntegritySystem* s_instance = nullptr;

} // namespace

IntegritySystem* IntegritySystem::GetInstance()
{
    if (!s_instance)
        s_instance = new IntegritySystem;
    return s_instance;
}

void IntegritySystem::DestroyInstance()
{
    delete s_instance;
    s_instance = nullptr;
}

bool IntegritySystem::Exists()
{
    return s_instance != nullptr;
}
