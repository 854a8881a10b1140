#pragma once

#include <cstdint>

class RobotPrototype;

// The two robot-prototype fields the robot tooltip shows, until the robot
// prototype reads its own part of the prototype file: the robot case (0
// fighter, 1 scout, 2 trader, 3 miner) and the level. Kept by prototype id;
// a prototype never set reads 0 and 0.

int32_t GetRobotCase(const RobotPrototype& prototype);
int32_t GetRobotLevel(const RobotPrototype& prototype);
// The level is a byte: only its low 8 bits are kept.
void SetRobotPrototypeFields(int32_t prototypeId, int32_t robotCase, int32_t level);
void ClearRobotPrototypeFields();
