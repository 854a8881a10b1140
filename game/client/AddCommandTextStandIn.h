#pragma once

#include <string>

// The console command buffer as the dialogs fill it: text appended here
// runs with the console commands of the next frame. The command buffer of
// the client replaces this file.

constexpr size_t kCommandBufferLimit = 8192;

// Appends the text; a text that does not fit is dropped whole. The caller
// separates commands with ";" or a line break.
void AddCommandText(const char* text);
// Takes the buffer's text, leaving it empty.
std::string TakeCommandText();
