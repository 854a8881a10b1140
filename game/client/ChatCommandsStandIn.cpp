/*
 * Records every line Execute receives, null as empty, and never claims one.
 */
#include "game/client/ChatCommandsStandIn.h"

bool ChatCommands::Execute(Entity*, const char* line)
{
    executed.emplace_back(line ? line : "");
    return false;
}
