/*
 * Reset forgets the observers and the drag state without deleting anything, while Release deletes
 * both observers and empties the lists; the destructor calls Release. Reset on its own drops the
 * observer pointers, so code holding observers releases first, as opening does.
 */
#include "game/screens/InventoryPanel.h"

#include "game/client/ObserverDialog.h"

#include <algorithm>

InventoryPanel::~InventoryPanel()
{
    Release();
}

void InventoryPanel::Init()
{
    dropList.clear();
    slots.clear();
    Reset();
}

void InventoryPanel::Reset()
{
    dragSource = 0;
    dropList.clear();
    slots.clear();
    observerA = nullptr;
    observerB = nullptr;
    page = 0;
    autoUseItem = 0;
    autoUseTime = 0;
}

void InventoryPanel::Release()
{
    delete observerA;
    observerA = nullptr;
    delete observerB;
    observerB = nullptr;
    dropList.clear();
    slots.clear();
}

// Returns true only for observerA; a matching observerB is deleted too but reports false.
bool InventoryPanel::ForgetObserver(const Observer* observer)
{
    if (!observer)
        return false;
    if (observer == observerA) {
        delete observerA;
        observerA = nullptr;
        return true;
    }
    if (observer == observerB) {
        delete observerB;
        observerB = nullptr;
    }
    return false;
}

// The page is clamped at 0, so page 1 turned by -3 gives page 0.
void InventoryPanel::Turn(int32_t pages)
{
    page = std::max(page + pages, 0);
}
