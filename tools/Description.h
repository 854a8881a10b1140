#pragma once

#include <functional>
#include <sstream>
#include <string>

// Reads the text description of a generated file statement by statement:
// '#' starts a comment and blank lines are skipped. The handler gets each
// line's first word and a stream of the rest; when it answers false the
// reading stops with "<file>:<line>: cannot read ..." on the standard error.
// False when the file cannot be read or a statement was refused.
bool readDescription(const char* path,
                     const std::function<bool(const std::string& statement, std::istringstream& words)>& handle);
