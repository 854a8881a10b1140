#pragma once

#include <string>
#include <vector>

// The running executable's full path (/proc/self/exe); empty when it cannot
// be read.
std::string RunningExecutablePath();

// Starts the program with the arguments (after its own path) in a session of
// its own, so that it outlives this process; no shell. A failure is logged.
bool StartDetached(const std::string& program, const std::vector<std::string>& arguments);
