#pragma once

#include <string>
#include <vector>

class Entity;

// The client's table of slash commands as the console word "addmark"
// reaches it. The chat commands replace this file; lines are recorded.
class ChatCommands {
public:
    // True when the line named a command and it was carried out.
    bool Execute(Entity* entity, const char* line);

    std::vector<std::string> executed;
};
