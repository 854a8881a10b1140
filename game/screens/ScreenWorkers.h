/*
 * Declares the event workers, show routines and animation callbacks of the game's screens, plus
 * RegisterScreenWorkers, which adds each worker to a WorkerRegistry under its name. Every event
 * worker takes the dialog item, an event code and two pointer-sized arguments and returns an
 * int32_t answer. Show routines take only the item and return nothing. Animation callbacks take a
 * C string and an untyped pointer.
 */
#pragma once

#include "game/screens/LoginScreen.h"
#include "game/screens/MainMenu.h"
#include "game/ui/DialogEvents.h"

// Forward-declared only, since RegisterScreenWorkers takes it by reference.
class WorkerRegistry;

// The event and show workers of the game's screens, by the names the
// layout files give them; each screen's source defines its own.

int32_t Image_DragItem(DialogItem* item, uint32_t event, intptr_t a, intptr_t p);
// The Image_ workers share the common event-worker signature with the Item_, Menu_ and Edit_ ones.
int32_t Image_SlotItem(DialogItem* item, uint32_t event, intptr_t a, intptr_t p);
int32_t Image_SlotItemRepair(DialogItem* item, uint32_t event, intptr_t a, intptr_t p);
int32_t Image_SlotRobot(DialogItem* item, uint32_t event, intptr_t a, intptr_t p);
// Item_WorldView also has a show routine, Item_WorldView_Show, declared below.
int32_t Item_WorldView(DialogItem* item, uint32_t event, intptr_t a, intptr_t p);
// Menu_GlobalMap, Item_GlobalMapView, Item_Weapon, Item_WeaponImg and Item_RobotDeath are defined
// as pass-throughs to DialogItemDefaultWorker, so they answer each event as the default item
// would.
int32_t Menu_GlobalMap(DialogItem* item, uint32_t event, intptr_t a, intptr_t p);
int32_t Item_GlobalMapView(DialogItem* item, uint32_t event, intptr_t a, intptr_t p);
int32_t Item_Weapon(DialogItem* item, uint32_t event, intptr_t a, intptr_t p);
int32_t Item_WeaponImg(DialogItem* item, uint32_t event, intptr_t a, intptr_t p);
int32_t Item_RobotDeath(DialogItem* item, uint32_t event, intptr_t a, intptr_t p);
int32_t Menu_Teleportation(DialogItem* item, uint32_t event, intptr_t a, intptr_t p);
int32_t Menu_Game(DialogItem* item, uint32_t event, intptr_t a, intptr_t p);
int32_t Menu_ParamsHero(DialogItem* item, uint32_t event, intptr_t a, intptr_t p);
// Menu_ParamsRobot also passes everything to the default worker, and its animation callback below
// ignores its arguments.
int32_t Menu_ParamsRobot(DialogItem* item, uint32_t event, intptr_t a, intptr_t p);
int32_t Menu_Inventory(DialogItem* item, uint32_t event, intptr_t a, intptr_t p);
int32_t Menu_InvCargo(DialogItem* item, uint32_t event, intptr_t a, intptr_t p);
int32_t Menu_InvContainer(DialogItem* item, uint32_t event, intptr_t a, intptr_t p);
int32_t Menu_InvInst(DialogItem* item, uint32_t event, intptr_t a, intptr_t p);
int32_t Menu_Location(DialogItem* item, uint32_t event, intptr_t a, intptr_t p);
int32_t Menu_Shop(DialogItem* item, uint32_t event, intptr_t a, intptr_t p);
int32_t Menu_ShopBody(DialogItem* item, uint32_t event, intptr_t a, intptr_t p);
int32_t Menu_Insurance(DialogItem* item, uint32_t event, intptr_t a, intptr_t p);
int32_t Menu_Research(DialogItem* item, uint32_t event, intptr_t a, intptr_t p);
int32_t Menu_CraftSlotItem(DialogItem* item, uint32_t event, intptr_t a, intptr_t p);
// Menu_ColorSlotItem and Menu_Color likewise forward every event unchanged to the default worker.
int32_t Menu_ColorSlotItem(DialogItem* item, uint32_t event, intptr_t a, intptr_t p);
int32_t Menu_Craft(DialogItem* item, uint32_t event, intptr_t a, intptr_t p);
int32_t Menu_Color(DialogItem* item, uint32_t event, intptr_t a, intptr_t p);
int32_t Menu_Restore(DialogItem* item, uint32_t event, intptr_t a, intptr_t p);
int32_t Menu_TeleportBeforeLocation(DialogItem* item, uint32_t event, intptr_t a, intptr_t p);
int32_t Menu_StoreHouse(DialogItem* item, uint32_t event, intptr_t a, intptr_t p);
int32_t Menu_StoreRobotsHouse(DialogItem* item, uint32_t event, intptr_t a, intptr_t p);
// Menu_Options forwards every event to the default worker.
int32_t Menu_Options(DialogItem* item, uint32_t event, intptr_t a, intptr_t p);
int32_t Menu_Disconnect(DialogItem* item, uint32_t event, intptr_t a, intptr_t p);
int32_t Menu_Quests(DialogItem* item, uint32_t event, intptr_t a, intptr_t p);
int32_t Menu_GetQuest(DialogItem* item, uint32_t event, intptr_t a, intptr_t p);
int32_t Menu_RobotDeath(DialogItem* item, uint32_t event, intptr_t a, intptr_t p);
int32_t Menu_RobotBuyConfirm(DialogItem* item, uint32_t event, intptr_t a, intptr_t p);
int32_t Menu_RobotSellConfirm(DialogItem* item, uint32_t event, intptr_t a, intptr_t p);
int32_t Menu_ItemsAmount(DialogItem* item, uint32_t event, intptr_t a, intptr_t p);
// Menu_Help forwards every event to the default worker.
int32_t Menu_Help(DialogItem* item, uint32_t event, intptr_t a, intptr_t p);
int32_t Menu_Poll(DialogItem* item, uint32_t event, intptr_t a, intptr_t p);
int32_t Menu_QuestionMsg(DialogItem* item, uint32_t event, intptr_t a, intptr_t p);
int32_t Menu_Repair(DialogItem* item, uint32_t event, intptr_t a, intptr_t p);
int32_t Menu_UpgradeRobot(DialogItem* item, uint32_t event, intptr_t a, intptr_t p);
int32_t Menu_Trade(DialogItem* item, uint32_t event, intptr_t a, intptr_t p);
int32_t Menu_OfferMoney(DialogItem* item, uint32_t event, intptr_t a, intptr_t p);
// Menu_OfferMoney1 and Menu_ConvertMoney1 are workers of their own, apart from Menu_OfferMoney,
// and each is registered under its own name.
int32_t Menu_OfferMoney1(DialogItem* item, uint32_t event, intptr_t a, intptr_t p);
int32_t Menu_ConvertMoney1(DialogItem* item, uint32_t event, intptr_t a, intptr_t p);
int32_t Edit_Chat(DialogItem* item, uint32_t event, intptr_t a, intptr_t p);
int32_t Menu_ClanMain(DialogItem* item, uint32_t event, intptr_t a, intptr_t p);
int32_t Menu_ClanPolitic(DialogItem* item, uint32_t event, intptr_t a, intptr_t p);
int32_t Menu_HistoryChat(DialogItem* item, uint32_t event, intptr_t a, intptr_t p);
int32_t Menu_PremiumAccount(DialogItem* item, uint32_t event, intptr_t a, intptr_t p);
int32_t Menu_EntityOption(DialogItem* item, uint32_t event, intptr_t a, intptr_t p);
int32_t Menu_ChatOption(DialogItem* item, uint32_t event, intptr_t a, intptr_t p);

// Item_GlobalMapView_Show has an empty body, so calling it does nothing.
void Item_GlobalMapView_Show(DialogItem* item);
// Show routines get no event code and return nothing, so they report nothing back to their caller.
void Item_WorldView_Show(DialogItem* item);
void Item_MapView_Show(DialogItem* item);

// Animation callbacks the screens register with their animations.
void Menu_Game_Animation(const char* first, const void* second);
// The second argument carries no type, so each callback works with the pointer on its own.
void Menu_ParamsHero_Animation(const char* first, const void* second);
void Menu_ParamsRobot_Animation(const char* first, const void* second);

// Adds every worker above to the registry under its name.
void RegisterScreenWorkers(WorkerRegistry& registry);
