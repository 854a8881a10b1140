#pragma once

#include "game/client/CommandGame.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Every game command by type and name, made on the first use with all the
// commands the game has and kept for the life of the process.
class CommandGameRegistry {
public:
    static CommandGameRegistry* GetInstance();

    // Logs "Register command: '<name>' type: '<type name>'" and stores the
    // command under its type and name, replacing an earlier one.
    void Register(std::unique_ptr<CommandGame> command);
    // Runs the command stored under (type, name); nothing when there is none.
    void Execute(const std::string& name, int32_t type);
    // Appends every command of the type, in name order.
    void ListByType(int32_t type, std::vector<CommandGame*>& commands) const;
    // The command under (type, name), or null.
    CommandGame* Find(int32_t type, const std::string& name) const;

private:
    std::map<int32_t, std::map<std::string, std::unique_ptr<CommandGame>>> _commands;
};

// Registers the game's commands: the unit chat commands, the unit commands,
// the movement commands, then the chat-line commands.
void RegisterAllGameCommands(CommandGameRegistry& registry);
