#pragma once

#include <cstddef>
#include <cstdint>

// The teleport's two screens (workers in ScreenWorkers.h): the destination
// list "LocTeleportBeforeLocation" and the loading screen "Teleportation",
// which frees the old world's graphics one step at a time, loads the new
// world and enters the game again once the world is ready and the server's
// least waiting time has passed.

// The loading screen's steps still queued (one program-wide queue).
size_t TeleportLoadingStepsLeft();
// The client time before which the loading screen does not enter the game.
int32_t TeleportGameEnterTime();
