#pragma once

#include <cstdint>

class DialogText;

// Fills the open "ChatOption" menu with the commands that apply to one run
// of a chat text; false when none applies (the caller closes the menu).
// The chat screens replace this file; until then no command applies.
bool BuildChatOptionMenu(DialogText* text, int32_t runIndex);
