#pragma once

#include "game/render3d/TokenParser.h"

#include <string>

// The console command buffer: dialogs, screens and menus append command
// text, and the main screen runs the whole buffer once per frame. Commands
// end at ';' (outside double quotes), a line feed or a carriage return;
// arguments are the tokens of ParseToken (TokenParser.h). Main thread only, no allocation.

// Appends the text; a text that does not fit into the 8,192 characters left
// is dropped whole. Commands are separated by the caller.
void AddCommandText(const char* text);
void AppendCommandText(const char* text);

// Takes the buffer's text without running it, leaving the buffer empty.
std::string TakeCommandText();

// Runs every command of the buffer, then empties it: each command's
// arguments go into the table below and runCommand runs them (the client's
// console commands, ExecuteCommandBuffer). Text that a command appends runs
// in the same pass. A call from inside a running pass returns at once: the
// running pass takes up what was appended.
using CommandRunner = bool (*)();
void RunCommandBuffer(CommandRunner runCommand);

// The end of the command that starts at text: a zero, a line feed or a
// carriage return, or a ';' while quoted is off. Every double quote on the
// way toggles quoted, which carries on from one command to the next.
const char* FindCommandEnd(const char* text, bool& quoted);
// Past the ';', line feeds and carriage returns after a command.
const char* SkipCommandSeparators(const char* text);

// Fills the argument table from the command: at most 32 arguments (later
// tokens are ignored) of at most 254 characters each.
void TokenizeCommand(const char* command);
// Argument i, or the empty text when i is not below the count.
const char* GetArgument(int i);
int GetArgumentCount();
// The command's text after its first word, with the blanks before the
// second word skipped; empty when there is none.
const char* GetRestOfLine();
