// Linked as an object into the programs without a start-up of their own
// (tests, benchmarks), so that their dialog managers and clients have the
// game's screens as the program's have.

#include "game/screens/InstallScreens.h"

namespace {

const bool s_screensInstalled = (InstallScreens(), true);

} // namespace
