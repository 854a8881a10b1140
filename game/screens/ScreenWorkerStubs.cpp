/*
 * Gives a set of screens event workers that pass the item, event code and both arguments unchanged
 * to DialogItemDefaultWorker and return its answer. Alongside them are one show routine and one
 * animation callback with empty bodies. They keep the names declared in ScreenWorkers.h, so
 * RegisterScreenWorkers can add them like any other worker.
 */
#include "game/screens/ScreenWorkers.h"

#include "game/ui/DialogItem.h"

// Screens that are not built yet: every event goes to the default worker.

int32_t Menu_GlobalMap(DialogItem* item, uint32_t event, intptr_t a, intptr_t p)
{
    // Whatever the default worker returns for the event is this screen's answer.
    return DialogItemDefaultWorker(item, event, a, p);
}

int32_t Item_GlobalMapView(DialogItem* item, uint32_t event, intptr_t a, intptr_t p)
{
    return DialogItemDefaultWorker(item, event, a, p);
}

int32_t Item_Weapon(DialogItem* item, uint32_t event, intptr_t a, intptr_t p)
{
    return DialogItemDefaultWorker(item, event, a, p);
}

int32_t Item_WeaponImg(DialogItem* item, uint32_t event, intptr_t a, intptr_t p)
{
    return DialogItemDefaultWorker(item, event, a, p);
}

int32_t Item_RobotDeath(DialogItem* item, uint32_t event, intptr_t a, intptr_t p)
{
    return DialogItemDefaultWorker(item, event, a, p);
}

int32_t Menu_ParamsRobot(DialogItem* item, uint32_t event, intptr_t a, intptr_t p)
{
    return DialogItemDefaultWorker(item, event, a, p);
}

int32_t Menu_ColorSlotItem(DialogItem* item, uint32_t event, intptr_t a, intptr_t p)
{
    return DialogItemDefaultWorker(item, event, a, p);
}

int32_t Menu_Color(DialogItem* item, uint32_t event, intptr_t a, intptr_t p)
{
    return DialogItemDefaultWorker(item, event, a, p);
}

int32_t Menu_Options(DialogItem* item, uint32_t event, intptr_t a, intptr_t p)
{
    return DialogItemDefaultWorker(item, event, a, p);
}

int32_t Menu_Help(DialogItem* item, uint32_t event, intptr_t a, intptr_t p)
{
    return DialogItemDefaultWorker(item, event, a, p);
}

// Their drawing: nothing yet.

void Item_GlobalMapView_Show(DialogItem*)
{
}

// Takes the callback's two arguments and ignores both.
void Menu_ParamsRobot_Animation(const char*, const void*) {}
