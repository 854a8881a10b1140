#pragma once

// Installs the running client as the source of what the object model, the
// world and the 3D toolkit read of it or tell it (the player's robot, the
// user settings, the interface's view). The source answers for
// `GlobalClient`, so it stays installed for the process: without a running
// client it answers as no client.
void InstallClientPlayerContext();
