#pragma once

struct LocCraftMessage;

// The craft screen ("LocCraft", worker Menu_Craft) shows the server's
// recipe of the design in its slot (message 141); nothing while the screen
// is closed.
void CraftShowRecipe(const LocCraftMessage& recipe);

#include <cstdint>

class Active;
class DialogItem;
class DialogManager;
class DialogText;

// What the craft and restore screens hand on before their default worker:
// a key (but Escape) to the HUD's root, so that its hot keys keep working,
// and a child's pointer-entered or -left report to the screen's tooltip
// item. Both do nothing when there is no such item.
void PassKeyToHud(DialogManager& manager, intptr_t key, intptr_t p);
void PassReportToToolTips(DialogItem* toolTips, intptr_t code, intptr_t p);

// The holder whose contents the requirement rows of these screens check:
// the player's robot; null without one.
const Active* PlayerRobotHolder();
// A money or skill requirement against the player's hero's parameter (0
// without a hero), coloured and shown with its enabled flag set; whether it
// is met.
bool ShowHeroRequirement(DialogText* text, int64_t required, uint32_t heroParameter);
