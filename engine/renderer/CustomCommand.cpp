/*
 * Marks a render command as custom, and lets it be set up from a global order alone.
 */
#include "engine/renderer/CustomCommand.h"

namespace engine {

CustomCommand::CustomCommand()
{
    _type = Type::CUSTOM_COMMAND;
}

CustomCommand::~CustomCommand() = default;

void CustomCommand::init(float globalOrder)
{
    _globalOrder = globalOrder;
}

} // namespace engine
