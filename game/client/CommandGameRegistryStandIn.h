#pragma once

#include <string>
#include <utility>
#include <vector>

// The game commands of the context menus as the console words
// "command_game" and "command_chat" reach them. The game commands replace
// this file; executions are recorded.
class CommandGameRegistry {
public:
    static CommandGameRegistry* GetInstance();

    // Runs the command stored under (type, name); nothing when there is none.
    void Execute(const std::string& name, int type);

    // (name, type) of every Execute, in order.
    std::vector<std::pair<std::string, int>> executed;
};
