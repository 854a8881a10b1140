#pragma once

#include <cstdint>
#include <functional>
#include <sstream>
#include <string>

// Reads the text description of a generated picture: one statement per
// line, '#' starts a comment, blank lines are skipped. The handler gets each
// statement's first word and a stream of the rest, and answers whether it
// could use them.
using StatementHandler = std::function<bool(const std::string& statement, std::istringstream& words)>;

// False when the file cannot be read or a statement is refused; the reason
// (with the file and line) is on the standard error.
bool readDescription(const char* path, const StatementHandler& handle);

// The largest side of a picture a description may ask for.
constexpr int kLargestSide = 4096;

// "RRGGBBAA" in hexadecimal into four bytes; false for anything else.
bool parseColour(const std::string& text, uint8_t out[4]);
