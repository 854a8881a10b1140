#pragma once

#include <cstdint>

class DialogItem;
class DialogManager;
struct LocCraftMessage;

// The craft screen ("LocCraft", worker Menu_Craft) shows the server's
// recipe of the design in its slot (message 141); nothing while the screen
// is closed.
void CraftShowRecipe(const LocCraftMessage& recipe);

