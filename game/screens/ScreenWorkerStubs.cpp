#include "game/screens/ScreenWorkers.h"

#include "game/ui/DialogItem.h"

// Screens that are not built yet: every event goes to the default worker.

int32_t Menu_ParamsHero(DialogItem* item, uint32_t event, intptr_t a, intptr_t p)
{
    return DialogItemDefaultWorker(item, event, a, p);
}

int32_t Menu_PremiumAccount(DialogItem* item, uint32_t event, intptr_t a, intptr_t p)
{
    return DialogItemDefaultWorker(item, event, a, p);
}

// Their drawing: nothing yet.

void Menu_ParamsHero_Animation(const char*, const void*) {}
