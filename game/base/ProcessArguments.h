#pragma once

#include <string>
#include <vector>

// The command line of the process, kept by the program entry before anything
// else runs; element 0 is the program's own path.
void SetProcessArguments(int argc, char** argv);
const std::vector<std::string>& GetProcessArguments();

// Whether one of the arguments after the program's path is exactly the word.
bool HasProcessArgument(const std::string& word);
