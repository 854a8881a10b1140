/*
 * Holds every game command in a two-level map keyed by type, then by name. The map is built once,
 * on the first GetInstance call, by RegisterAllGameCommands and is kept for the life of the
 * process. Register takes ownership and replaces any command with the same type and name. Execute,
 * Find and ListByType only look commands up, so a missing type or name yields nothing rather than
 * an error.
 */
#include "game/client/CommandGameRegistry.h"

#include "engine/base/Log.h"

namespace {

// Gives the type name shown in the registration log; any type other than common and unit is logged
// as none.
const char* TypeName(int32_t type)
{
    switch (type) {
    case CommandGame::kTypeCommon:
        return "common";
    case CommandGame::kTypeUnit:
        return "game_unit";
    default:
        return "none";
    }
}

} // namespace

CommandGameRegistry* CommandGameRegistry::GetInstance()
{
    // The lambda runs once under C++ function-local static initialisation, so registration
    // finishes before any caller gets the pointer, and concurrent first calls wait for it.
    static CommandGameRegistry* s_registry = [] {
        static CommandGameRegistry registry;
        RegisterAllGameCommands(registry);
        return &registry;
    }();
    return s_registry;
}

void CommandGameRegistry::Register(std::unique_ptr<CommandGame> command)
{
    if (!command)
        return;
    engine::log("Register command: '%s' type: '%s'", command->GetName().c_str(), TypeName(command->GetType()));
    const int32_t type = command->GetType();
    const std::string name = command->GetName();
    // Type and name are copied out before the move because command is empty afterwards.
    _commands[type][name] = std::move(command);
}

void CommandGameRegistry::Execute(const std::string& name, int32_t type)
{
    if (CommandGame* command = Find(type, name))
        command->Execute();
}

void CommandGameRegistry::ListByType(int32_t type, std::vector<CommandGame*>& commands) const
{
    const auto byType = _commands.find(type);
    if (byType == _commands.end())
        return;
    for (const auto& [name, command] : byType->second)
        commands.push_back(command.get());
}

CommandGame* CommandGameRegistry::Find(int32_t type, const std::string& name) const
{
    const auto byType = _commands.find(type);
    if (byType == _commands.end())
        return nullptr;
    const auto found = byType->second.find(name);
    return found == byType->second.end() ? nullptr : found->second.get();
}
