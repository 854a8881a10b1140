#pragma once

#include <cstdint>
#include <memory>
#include <string>

class DialogItem;
class DialogManager;
class Entity;
class Observers;
class ObserverDialog;
struct PlayerClan;

// What the two clan screens share: the item states they switch between, the
// player's clan as they find it, and their observers.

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

// An observer of the subject forwarding to the dialog of the root, unless
// the subject is missing or the one being let go right now (observing it
// again during its own farewell would never end).
std::unique_ptr<ObserverDialog> ObserveForScreen(Observers* subject, const DialogItem& root,
                                                 const Observers* departing);

// Hands a key to the in-game HUD's root worker while "Game" is open.
int32_t PassKeyToHud(DialogManager& manager, intptr_t key, intptr_t p);
