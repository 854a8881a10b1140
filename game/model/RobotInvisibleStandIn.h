#pragma once

class Robot;

// Whether a robot is hidden from the local player, as the world's culling
// asks it: its variable "use_invisible" is 1, it is not the player's robot
// and it stands (no animation, or "Stay"). The robot's overhead display
// replaces this file with the full rule (the selected target, a scout's
// sight, the party flag).
bool IsRobotInvisible(const Robot& robot);
