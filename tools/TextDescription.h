#pragma once

#include <functional>
#include <sstream>
#include <string>

// The text descriptions the generators read: one statement per line, its
// first word naming it, '#' starting a comment.

// Calls handle(statement, the rest of the line's words) for every statement
// of the file; a false answer stops with a message naming the line. False
// when the file cannot be read or a statement was refused.
bool ReadTextDescription(const char* path,
                         const std::function<bool(const std::string& statement, std::istringstream& words)>& handle);
