#pragma once

#include <cstdint>
#include <string>

class DialogItem;
class DialogManager;
class Entity;
struct PlayerClan;

// What the two clan screens share: the item states they switch between and
// the player's clan as they find it.

// Shown, then drawn and taking input.
void ShowEnabled(DialogItem* item);
// Shown and drawn, but taking no input.
void ShowDisabled(DialogItem* item);
void HideItem(DialogItem* item);
void EnableItem(DialogItem* item, bool enabled);
// An item the screen holds that is still there and not hidden.
bool IsShown(const DialogItem* item);
// The ready-text path: server texts are shown as they stand.
void ShowReadyText(DialogItem* item, const std::string& text);

// The player's robot and clan through the running client; nothing without one.
Entity* ClanScreenHero();
Entity* ClanScreenRobot();
PlayerClan FindClanScreenClan();

