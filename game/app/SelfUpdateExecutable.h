#pragma once

// The executable is distributed like any asset: the update keeps
// "Korvant.exe" of the update root current. When that file differs from the
// running executable, and its digest is the installed manifest's for it, it
// is written beside the running one under the update copy's name (mode
// 0755) and started with "replace", and the game ends; the copy then moves
// itself over the game and starts it.
//
// True when the copy was started and QuitApplication called; false when the
// running executable is current or nothing could be checked, written or
// started (the caller goes on to the main screen).
bool SelfUpdateExecutable();
