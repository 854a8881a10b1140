#pragma once

#include <string>
#include <string_view>
#include <vector>

// Console command text as the command buffer reads it: commands end at a
// line break or at a ";" outside double quotes (the quote state carries on
// from one command to the next), and a command's first word ends at a blank
// or, quoted, at the closing quote.

std::vector<std::string> SplitConsoleCommands(std::string_view text);
// The command's first word; rest (when given) receives what follows it,
// leading blanks skipped.
std::string ConsoleCommandWord(std::string_view command, std::string* rest = nullptr);
// Queues one command line to run with the console commands of the next
// frame; nothing for an empty text.
void QueueConsoleCommand(const char* command);
