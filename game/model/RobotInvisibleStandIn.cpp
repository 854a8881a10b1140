/*
 * Reports a robot as invisible only when "use_invisible" is 1, it is not the player's robot, and
 * its animation is 0 or 1.
 */
#include "game/model/RobotInvisibleStandIn.h"

#include "game/model/PlayerContext.h"
#include "game/model/Robot.h"

bool IsRobotInvisible(const Robot& robot)
{
    const int32_t* invisible = robot.GetVariables().Find("use_invisible");
    if (!invisible || *invisible != 1 || IsPlayerRobot(robot))
        return false;
    return robot.GetAnimation() == 0 || robot.GetAnimation() == 1;
}
