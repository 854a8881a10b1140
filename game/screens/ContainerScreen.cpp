#include "game/client/Client.h"
#include "game/model/Active.h"
#include "game/model/Item.h"
#include "game/client/ObserverDialog.h"
#include "game/model/SubjectEvents.h"
#include "game/screens/InventoryQueries.h"
#include "game/screens/InventoryScreen.h"
#include "game/screens/MenuDataInvContainerMain.h"
#include "game/screens/ScreenWorkers.h"
#include "game/screens/SlotPages.h"
#include "game/ui/DialogButton.h"
#include "game/ui/DialogEvents.h"
#include "game/ui/DialogItem.h"
#include "game/ui/DialogManager.h"
#include "game/ui/DialogText.h"
#include "game/client/Interface.h"
#include "game/world/WorldManager.h"

#include <algorithm>

// The items of the container the player has opened ("InvContainer"), beside
// the cargo.

using DlgWrk::MenuDataInvContainerMain;

namespace {

constexpr int kParamWeight = 49;

MenuDataInvContainerMain* openContainer()
{
    MenuDataInvContainerMain* s = DlgWrk::MenuDataInvContainerMainInstance;
    return s && s->root ? s : nullptr;
}

Container* attachedContainer()
{
    return GlobalClient ? &GlobalClient->interface.GetContainer() : nullptr;
}

// The attached container's entity when it is a live active.
Active* openedEntity()
{
    Container* container = attachedContainer();
    if (!container || container->GetState() != Container::kAttached)
        return nullptr;
    Entity* entity = GetEntityByHandle(container->GetAttachedHandle());
    return entity && entity->IsA(Kind::kActive) ? static_cast<Active*>(entity) : nullptr;
}

void refreshContainer(MenuDataInvContainerMain& s)
{
    Active* openedContainer = openedEntity();
    if (!openedContainer)
        return;
    FillSlotPage(*openedContainer, kPlaceContents, s.panel, *s.manager, ItemIdOf(s.items.prev), ItemIdOf(s.items.next), 0);
    int32_t weight = 0;
    if (const std::vector<uint32_t>* contents = openedContainer->GetContents(kPlaceContents, 0)) {
        for (const uint32_t handle : *contents) {
            const Entity* item = handle != 0 ? GetEntityByHandle(handle) : nullptr;
            if (item && item->IsItem())
                weight += static_cast<int32_t>(item->ApplyModifiers(kParamWeight, 0.0, 1));
        }
    }
    if (DialogText* text = s.items.weight ? s.items.weight->AsText() : nullptr)
        text->SetText("%d", weight);
    if (DialogText* text = s.items.pages ? s.items.pages->AsText() : nullptr)
        text->SetText("%d/%d", s.panel.page + 1, CountSlotPages(*openedContainer, s.panel));
}

void closeContainer(MenuDataInvContainerMain& s)
{
    s.manager->CloseDialog("InvContainer");
}

void onNextContainer(DialogItem*, intptr_t)
{
    if (MenuDataInvContainerMain* s = openContainer()) {
        ++s->panel.page;
        refreshContainer(*s);
    }
}

void onPrevContainer(DialogItem*, intptr_t)
{
    if (MenuDataInvContainerMain* s = openContainer()) {
        s->panel.page = std::max(s->panel.page - 1, 0);
        refreshContainer(*s);
    }
}

void onPickAll(DialogItem*, intptr_t)
{
    Active* openedContainer = openedEntity();
    if (!openContainer() || !openedContainer)
        return;
    const std::vector<uint32_t>* contents = openedContainer->GetContents(kPlaceContents, 0);
    if (!contents)
        return;
    const std::vector<uint32_t> items = *contents;
    for (size_t position = 0; position < items.size(); ++position) {
        const Entity* item = items[position] != 0 ? GetEntityByHandle(items[position]) : nullptr;
        if (item && item->IsItem())
            TakeIntoRobot(*item, static_cast<int32_t>(position), openedContainer->GetHandle());
    }
}

void openedContainer(DialogItem* root, MenuDataInvContainerMain& s)
{
    DialogManager& manager = *root->manager;
    s.manager = &manager;
    s.root = root;
    s.openedCargo = false;
    s.dirty = false;
    auto& items = s.items;
    items = {};
    items.mainPanel = FindNamedChild(root, "MainPanel");
    items.toolTips = FindNamedChild(items.mainPanel, "ToolTips");
    items.next = FindNamedChild(items.mainPanel, "Next");
    items.prev = FindNamedChild(items.mainPanel, "Prev");
    items.pickAll = FindNamedChild(items.mainPanel, "PickAll");
    items.rootCargo = FindNamedChild(items.mainPanel, "RootCargo");
    items.weight = FindNamedChild(items.mainPanel, "Weight");
    items.pages = FindNamedChild(items.mainPanel, "Pages");
    s.data.Init(manager);
    HookClick(items.next, onNextContainer);
    HookClick(items.prev, onPrevContainer);
    HookClick(items.pickAll, onPickAll);
    s.panel.Release();
    s.panel.Reset();

    Container* container = attachedContainer();
    if (!container || container->GetState() != Container::kAttached)
        return;
    manager.CloseDialog("InvInst");
    manager.CloseDialog("InGame");
    if (!manager.IsOpen("InvCargo")) {
        manager.OpenDialog("InvCargo");
        s.openedCargo = true;
    }
    const uint32_t handle = container->GetAttachedHandle();
    if (handle == 0)
        return;
    const Entity* entity = GetEntityByHandle(handle);
    if (!entity || entity->IsLocation()) {
        closeContainer(s);
        return;
    }
    root->userPointer = &s.panel;
    CollectDropList(manager, s.panel, {"InvInst", "InvCargo", "InvContainer", "LocShop"});
    CollectSlots(manager, items.rootCargo, s.panel);
    s.panel.observerA = new ObserverDialog(container, root->id);
    if (Entity* hero = GlobalClient->interface.GetHero())
        s.panel.observerB = new ObserverDialog(hero, root->id);
    refreshContainer(s);
}

void closingContainer(DialogItem* root, MenuDataInvContainerMain& s)
{
    Container* container = attachedContainer();
    if (container && container->GetState() == Container::kAttached)
        container->RequestDetach(0);
    if (s.openedCargo)
        root->manager->CloseDialog("InvCargo");
    s.openedCargo = false;
    s.panel.Release();
    root->userPointer = nullptr;
    s.root = nullptr;
    s.items = {};
}

void observedContainer(MenuDataInvContainerMain& s, intptr_t event, intptr_t p)
{
    const auto* record = reinterpret_cast<const ObserverRecord*>(p);
    const Observer* from = record ? record->observer : nullptr;
    switch (event) {
    case kSubjectDestroyed:
        if (from && from == s.panel.observerA) {
            delete s.panel.observerA;
            s.panel.observerA = nullptr;
            closeContainer(s);
        } else if (from && from == s.panel.observerB) {
            delete s.panel.observerB;
            s.panel.observerB = nullptr;
        }
        break;
    case kEntityChanged:
    case kActiveContentLeft:
    case kActiveContentEntered:
        s.dirty = true;
        break;
    case kContainerDetached:
        closeContainer(s);
        break;
    case kContainerDetachRequested:
        s.manager->DeactivateItem(s.root->id, true);
        break;
    default:
        break;
    }
}

} // namespace

int32_t Menu_InvContainer(DialogItem* item, uint32_t event, intptr_t a, intptr_t p)
{
    MenuDataInvContainerMain* s = DlgWrk::MenuDataInvContainerMainInstance;
    if (!s)
        return DialogItemDefaultWorker(item, event, a, p);
    switch (event) {
    case kEventOpened:
        openedContainer(item, *s);
        break;
    case kEventRefresh:
        if (s->root == item)
            refreshContainer(*s);
        return kHandled;
    case kEventClosing:
        if (s->root == item)
            closingContainer(item, *s);
        break;
    case kEventTick:
        if (s->root == item && s->dirty) {
            refreshContainer(*s);
            s->dirty = false;
        }
        break;
    case kEventKeyDown:
        if (a == kDialogKeyEscape) {
            item->manager->CloseDialog("InvContainer");
            return kHandled;
        }
        if (s->items.pickAll && a == s->items.pickAll->key) {
            s->items.pickAll->CallHook(DialogButton::kHookClicked, 0);
            return kHandled;
        }
        PassKeyToGame(*item->manager, a);
        return kHandled;
    case kEventReport:
        if (a == kEventPointerEntered || a == kEventPointerLeft)
            return ReportToToolTips(s->items.toolTips, a, p);
        break;
    case kEventTooltipQuery:
        return 0;
    case kEventScreenQuery:
        // The screen's background takes no drops and names no place.
        if (a == INV_QUERY_ACCEPTS_SOURCE || a == INV_QUERY_SOURCE_PLACE || a == INV_QUERY_TARGET_PLACE)
            return 0;
        break;
    case kEventObservedChange:
        if (s->root == item)
            observedContainer(*s, a, p);
        return kHandled;
    default:
        break;
    }
    return Menu_Inventory(item, event, a, p);
}
