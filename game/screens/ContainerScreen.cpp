/*
 * Runs the "InvContainer" dialog, which lists the contents of the active entity that the client's
 * container is attached to. Menu_InvContainer handles keys and some screen queries itself, then
 * passes other events to InventoryScreenEvent with four steps: open, refresh, close and observe.
 * Opening finds named child widgets, hooks the page and pick-all buttons, closes two other
 * dialogs, opens the cargo beside it and puts observers on the container and the hero. Refreshing
 * fills the current slot page and rewrites the weight and page labels. Every handler reads the
 * shared MenuDataInvContainerMainInstance.
 */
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

// Parameter index passed to ApplyModifiers when summing item weight.
constexpr int kParamWeight = 49;

MenuDataInvContainerMain* openContainer()
{
    MenuDataInvContainerMain* s = DlgWrk::MenuDataInvContainerMainInstance;
    // Null when there is no instance or its root is unset, so the button hooks do nothing once the
    // dialog has no root.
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
    // Only the attached state counts, and the handle is looked up on every call, so an entity that
    // no longer resolves gives null.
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
    // The weight covers every item in the contents, not just the page shown. Each modified value
    // is cut to an int before adding, so two items of 2.7 give 4, not 5.
    int32_t weight = 0;
    if (const std::vector<uint32_t>* contents = openedContainer->GetContents(kPlaceContents, 0)) {
        for (const uint32_t handle : *contents) {
            // A zero handle marks an empty slot and is skipped.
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

// "Next" and "Prev".
void onPageContainer(DialogItem* button, intptr_t)
{
    if (MenuDataInvContainerMain* s = openContainer()) {
        // Any button other than Next turns back one page, and the page is redrawn at once.
        s->panel.Turn(button == s->items.next ? 1 : -1);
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
    // The loop works on a copy of the handle list, so it does not depend on the container's own
    // vector while items are taken.
    const std::vector<uint32_t> items = *contents;
    for (size_t position = 0; position < items.size(); ++position) {
        const Entity* item = items[position] != 0 ? GetEntityByHandle(items[position]) : nullptr;
        if (item && item->IsItem())
            TakeIntoRobot(*item, static_cast<int32_t>(position), openedContainer->GetHandle());
    }
}

void openedContainer(DialogItem* root, MenuDataInvContainerMain& s)
{
    OpenInventoryState(s, root);
    DialogManager& manager = *s.manager;
    // Cleared before OpenCargoBeside sets it; the closing step hands it to CloseCargoBeside.
    s.openedCargo = false;
    auto& items = s.items;
    // Clears stale widget pointers from a previous opening, so any child that is not found stays
    // null.
    items = {};
    items.mainPanel = FindNamedChild(root, "MainPanel");
    items.toolTips = FindNamedChild(items.mainPanel, "ToolTips");
    items.next = FindNamedChild(items.mainPanel, "Next");
    items.prev = FindNamedChild(items.mainPanel, "Prev");
    items.pickAll = FindNamedChild(items.mainPanel, "PickAll");
    items.rootCargo = FindNamedChild(items.mainPanel, "RootCargo");
    items.weight = FindNamedChild(items.mainPanel, "Weight");
    items.pages = FindNamedChild(items.mainPanel, "Pages");
    HookClick(items.next, onPageContainer);
    HookClick(items.prev, onPageContainer);
    HookClick(items.pickAll, onPickAll);

    // The buttons are hooked even when nothing is attached; in that case the dialog stays open
    // with no contents filled in.
    Container* container = attachedContainer();
    if (!container || container->GetState() != Container::kAttached)
        return;
    manager.CloseDialog("InvInst");
    manager.CloseDialog("InGame");
    OpenCargoBeside(manager, s.openedCargo);
    const uint32_t handle = container->GetAttachedHandle();
    if (handle == 0)
        return;
    const Entity* entity = GetEntityByHandle(handle);
    // A handle that no longer resolves, or one that names a location, closes the dialog at once.
    if (!entity || entity->IsLocation()) {
        closeContainer(s);
        return;
    }
    BindInventoryPanel(s, items.rootCargo, {"InvInst", "InvCargo", "InvContainer", "LocShop"});
    // Both observers carry the root id; their events arrive in observedContainer.
    s.panel.observerA = new ObserverDialog(container, root->id);
    if (Entity* hero = GlobalClient->interface.GetHero())
        s.panel.observerB = new ObserverDialog(hero, root->id);
    refreshContainer(s);
}

void closingContainer(MenuDataInvContainerMain& s)
{
    Container* container = attachedContainer();
    // A detach is requested only while still attached, for example when Escape closed the dialog
    // instead of a detach event.
    if (container && container->GetState() == Container::kAttached)
        container->RequestDetach(0);
    CloseCargoBeside(*s.manager, s.openedCargo);
    CloseInventoryState(s);
    s.items = {};
}

void observedContainer(MenuDataInvContainerMain& s, intptr_t event, intptr_t p)
{
    // Only kSubjectDestroyed reads the record.
    const auto* record = reinterpret_cast<const ObserverRecord*>(p);
    switch (event) {
    case kSubjectDestroyed:
        // Closes only when the destroyed subject belonged to one of this panel's observers.
        if (record && s.panel.ForgetObserver(record->observer))
            closeContainer(s);
        break;
    case kEntityChanged:
    case kActiveContentLeft:
    case kActiveContentEntered:
        // Content changes only mark the data dirty instead of refreshing right away.
        s.dirty = true;
        break;
    case kContainerDetached:
        closeContainer(s);
        break;
    case kContainerDetachRequested:
        // Deactivates the dialog's root while the requested detach is pending.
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
    case kEventKeyDown:
        // Escape closes the dialog. The pick-all key fires the same hook as a click, and any other
        // key goes to the game and still counts as handled.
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
    case kEventScreenQuery:
        // The screen's background takes no drops and names no place.
        if (a == INV_QUERY_ACCEPTS_SOURCE || a == INV_QUERY_SOURCE_PLACE || a == INV_QUERY_TARGET_PLACE)
            return 0;
        break;
    default:
        break;
    }
    // Built once. Events not answered above, including other screen queries, go to the shared
    // inventory handler.
    static constexpr InventoryScreenSteps<MenuDataInvContainerMain> kSteps{openedContainer, refreshContainer,
                                                                           closingContainer, observedContainer};
    return InventoryScreenEvent(kSteps, *s, item, event, a, p);
}
