/*
 * Records each Execute call as a (name, type) pair in one process-wide instance, and runs nothing.
 */
#include "game/client/CommandGameRegistryStandIn.h"

CommandGameRegistry* CommandGameRegistry::GetInstance()
{
    static CommandGameRegistry s_registry;
    return &s_registry;
}

void CommandGameRegistry::Execute(const std::string& name, int type)
{
    executed.emplace_back(name, type);
}
