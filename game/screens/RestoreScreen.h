#pragma once

class Entity;

// Restoring a wreck only works within this distance of the player's robot,
// over x and y.
constexpr float kRestoreReach = 330.0f;

// The interface's fire target when it is a restorable wreck: a live,
// disabled robot whose prototype names a restore group, nearer the player's
// robot than kRestoreReach. Null otherwise, also without a player's robot.
Entity* FindRestorableWreck();
