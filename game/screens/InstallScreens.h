#pragma once

// Installs the game's screens in the dialog framework (ScreenSet) and in
// the client (ClientScreens), which stand below them and call them through
// those seams. The program does it once at start-up, before any dialog
// manager is made; programs without their own start-up (the tests, the
// benchmarks) link game_screens_installed, which does it before main.
void InstallScreens();
