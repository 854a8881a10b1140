#include "game/model/RobotPrototype.h"

#include "game/model/Robot.h"

std::unique_ptr<Entity> RobotPrototype::CreateInstance() const
{
    return std::make_unique<Robot>();
}
