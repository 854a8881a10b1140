#include "game/screens/InventoryPanel.h"

#include "game/client/ObserverDialog.h"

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
