#pragma once

#include <cstdint>

class DialogItem;
class DialogManager;
struct LocCraftMessage;

// The craft screen ("LocCraft", worker Menu_Craft) shows the server's
// recipe of the design in its slot (message 141); nothing while the screen
// is closed.
void CraftShowRecipe(const LocCraftMessage& recipe);

// What the craft and restore screens hand on before their default worker:
// a key (but Escape) to the HUD's root, so that its hot keys keep working,
// and a child's pointer-entered or -left report to the screen's tooltip
// item. Both do nothing when there is no such item.
void PassKeyToHud(DialogManager& manager, intptr_t key, intptr_t p);
void PassReportToToolTips(DialogItem* toolTips, intptr_t code, intptr_t p);
