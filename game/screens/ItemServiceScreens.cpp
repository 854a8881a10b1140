/*
 * Each of the two workers routes its events through serviceWorker, which keeps a ServiceState in
 * the root's user pointer from the opened event to the closing event. Opening attaches the
 * player's container, starts observers on the container and on the shop or hero, and collects the
 * drop list and slots. Observed changes and failed checks only set flags, which the next tick acts
 * on: a refresh now or after a delay, or a close. Queries, page buttons and the kind list are
 * answered here, and every other event goes on to Menu_Inventory with the same state as its panel.
 */
#include "game/client/Client.h"
#include "game/model/Active.h"
#include "game/model/EntityPrototype.h"
#include "game/model/Hero.h"
#include "game/model/Location.h"
#include "game/client/ObserverDialog.h"
#include "game/model/SubjectEvents.h"
#include "game/screens/InventoryPanel.h"
#include "game/screens/InventoryQueries.h"
#include "game/screens/InventoryScreen.h"
#include "game/screens/LocationScreen.h"
#include "game/screens/ScreenWorkers.h"
#include "game/screens/SlotPages.h"
#include "game/client/Container.h"
#include "game/ui/DialogItem.h"
#include "game/ui/DialogList.h"
#include "game/ui/DialogManager.h"
#include "game/client/Interface.h"
#include "game/world/WorldManager.h"

#include <iterator>

// The city's item shop ("LocShop") and the hero's storehouse
// ("LocStoreHouse"): pages of slots beside the cargo. Both attach the
// player's container to the service (the server then sends what it holds)
// while they are open, and the server turns a "replace item" between the
// service and the robot into a purchase, a sale or a move to the storehouse.

namespace {

// Local ids shared by both layouts.
constexpr int32_t kSlotsParent = 100;
// The shop's list of item kinds.
constexpr int32_t kKindList = 40;
// What the service sends arrives after the attachment: the first refresh
// waits this long.
constexpr int32_t kFirstRefreshDelayMs = 1000;
// The prototype flag of a service location the container may attach to.
constexpr uint32_t kItemServiceFlagAttachable = 0x100;
// Location types and the city's services bits of the storehouse.
constexpr int32_t kLocationTypeShop = 2;
// Bits of the city's view value: kServiceStoreHouse must be set for the storehouse to open at all,
// and kServiceOwnStoreHouse makes the city's server id the store key passed to FillSlotPage.
constexpr uint32_t kServiceStoreHouse = 0x20;
constexpr uint32_t kServiceOwnStoreHouse = 0x8000;

// The shop's rows of item kinds: the text's key and the category of
// FillShopSlotPage.
struct KindRow {
    const char* key;
    int32_t category;
};
// The rows are listed in display order, and each row stores its category as its value, so
// kindChosen reads the category and not the row index. For example, the "used" row is row 5 and
// gives category 7. Category 0, "all", is also the starting category.
constexpr KindRow kKindRows[] = {
    {"shop_item_type_weapon", 1},   {"shop_item_type_energy", 2},   {"shop_item_type_defence", 3},
    {"shop_item_type_computer", 4}, {"shop_item_type_special", 5},  {"shop_item_type_used", 7},
    {"shop_item_type_resource", 6}, {"shop_item_type_bullets", 8},  {"shop_item_type_color", 9},
    {"shop_item_type_all", 0},
};

// What tells the two screens apart.
struct ServiceKind {
    const char* dialog;
    const char* button;
    // Local ids of the page buttons; refreshItemService adds the root's id before passing them on.
    int32_t previousId;
    int32_t nextId;
    // The place kind a drop on the screen's background goes to.
    int32_t placeKind;
    // Passed to RequestAttach on opening and to DetachPlayerContainer on closing.
    int32_t attachArgument;
};
constexpr ServiceKind kShop{"LocShop", "Shop", 30, 31, kPlaceContents, 0};
constexpr ServiceKind kStoreHouse{"LocStoreHouse", "StoreHouse", 5, 6, kPlaceStorehouse, 1};

// The root's user pointer: the panel the inventory worker drives, and the
// screen's own state. observerA watches the container, observerB the shop
// location or the hero.
struct ServiceState : InventoryPanel {
    const ServiceKind* kind = nullptr;
    uint32_t subject = 0;
    int32_t category = 0;
    int32_t storeKey = 0;
    // Flags set by observed changes or by opening, acted on by the next tick.
    bool refreshWanted = false;
    bool closeWanted = false;
    // Client time of the first refresh; 0 none.
    int32_t delayedRefreshAt = 0;
};

ServiceState* stateOfItemService(DialogItem* root)
{
    // The user pointer holds the InventoryPanel base, as stored in openedItemService, so the
    // inventory worker and this file see the same object; the cast back to ServiceState goes
    // through that base.
    return static_cast<ServiceState*>(static_cast<InventoryPanel*>(root->userPointer));
}

int32_t clientTimeItemService()
{
    return GlobalClient ? GlobalClient->gameClock : 0;
}

Container* playerContainerItemService()
{
    return GlobalClient ? &GlobalClient->interface.GetContainer() : nullptr;
}

Container::State containerState()
{
    Container* container = playerContainerItemService();
    // No client or no container counts as kNone, which makes the next tick close the screen.
    return container ? container->GetState() : Container::kNone;
}

// The observed shop location or hero while it is observed and alive.
Active* observedSubject(const ServiceState& s)
{
    if (!s.observerB || !s.observerB->GetSubject())
        return nullptr;
    // The handle is looked up again on each call, so a subject that is gone gives null and the
    // caller skips its work.
    Entity* entity = GetEntityByHandle(s.subject);
    return entity && entity->IsA(Kind::kActive) ? static_cast<Active*>(entity) : nullptr;
}

void refreshItemService(DialogItem* root, ServiceState& s)
{
    Active* subject = observedSubject(s);
    if (!subject)
        return;
    DialogManager& manager = *root->manager;
    const int32_t previous = root->id + s.kind->previousId;
    const int32_t next = root->id + s.kind->nextId;
    // The shop filters by the chosen category, and the storehouse pages by its store key.
    if (s.kind == &kShop)
        FillShopSlotPage(*subject, s.category, s, manager, previous, next);
    else
        FillSlotPage(*subject, kPlaceStorehouse, s, manager, previous, next, s.storeKey);
}

void watchContainer(DialogItem* root, ServiceState& s, Container& container)
{
    s.observerA = new ObserverDialog(&container, root->id);
}

void watchSubject(DialogItem* root, ServiceState& s, Entity& subject)
{
    s.subject = subject.GetHandle();
    s.observerB = new ObserverDialog(&subject, root->id);
}

void addKindRows(DialogItem* root)
{
    auto* list = dynamic_cast<DialogList*>(FindLiveItem(*root->manager, root->id + kKindList));
    if (!list)
        return;
    const LocalizationTable& texts = root->manager->GetLocalization();
    for (const KindRow& row : kKindRows)
        list->AddRow(texts.Get(row.key), row.category, true);
    list->Relayout();
}

void openShop(DialogItem* root, ServiceState& s)
{
    DialogManager& manager = *root->manager;
    Container* container = playerContainerItemService();
    const Container::State state = containerState();
    // A container in any state but kNone or kDetachRequested is in use elsewhere; the screen asks
    // to close on the next tick instead of attaching.
    if (state != Container::kDetachRequested && state != Container::kNone) {
        s.closeWanted = true;
        return;
    }
    Entity* shop = FindLocationOfType(GetPlayerRobotHolder(), kLocationTypeShop);
    const EntityPrototype* prototype = shop ? shop->GetPrototype() : nullptr;
    // Without an attachable shop nothing is attached, so the container stays kNone and the next
    // tick closes the screen.
    if (!container || !prototype || !prototype->HasFlags(kItemServiceFlagAttachable))
        return;
    container->RequestAttach(shop, kShop.attachArgument);
    watchContainer(root, s, *container);
    // InvInst is closed before the drop list is built; the list only takes dialogs that are open
    // or being opened.
    manager.CloseDialog("InvInst");
    CollectDropList(manager, s, {"InvInst", "InvCargo", "InvContainer", "LocShop"});
    CollectSlots(manager, FindLiveItem(manager, root->id + kSlotsParent), s);
    watchSubject(root, s, *shop);
    addKindRows(root);
    // Until this time passes, observed changes do not ask for their own refresh (see
    // observedItemService).
    s.delayedRefreshAt = clientTimeItemService() + kFirstRefreshDelayMs;
}

void openStoreHouse(DialogItem* root, ServiceState& s)
{
    DialogManager& manager = *root->manager;
    // Unlike the shop, InvInst is closed before the container check, so it closes even when the
    // screen then gives up.
    manager.CloseDialog("InvInst");
    Container* container = playerContainerItemService();
    const Container::State state = containerState();
    if (state != Container::kDetachRequested && state != Container::kNone) {
        s.closeWanted = true;
        return;
    }
    Entity* city = GetPlayerRobotHolder();
    Entity* hero = GlobalClient ? GlobalClient->interface.GetHero() : nullptr;
    if (!container || !city || !city->IsLocation())
        return;
    const auto services = static_cast<uint32_t>(static_cast<const Location*>(city)->GetViewValue());
    if ((services & kServiceStoreHouse) == 0)
        return;
    // Otherwise the store key stays 0.
    if ((services & kServiceOwnStoreHouse) != 0)
        s.storeKey = city->GetServerId();
    container->RequestAttach(city, kStoreHouse.attachArgument);
    watchContainer(root, s, *container);
    // Without a hero observerB stays unset, so observedSubject gives null and refreshes and
    // queries do nothing.
    if (hero)
        watchSubject(root, s, *hero);
    CollectDropList(manager, s, {"InvInst", "InvCargo", "InvContainer", "LocShop", "LocStoreHouse"});
    CollectSlots(manager, FindLiveItem(manager, root->id + kSlotsParent), s);
    s.delayedRefreshAt = clientTimeItemService() + kFirstRefreshDelayMs;
    // The slots are filled at once and again after the delay, once the server has sent the
    // contents.
    refreshItemService(root, s);
}

void openedItemService(DialogItem* root, const ServiceKind& kind)
{
    // Freed in closingItemService.
    auto* s = new ServiceState;
    s->kind = &kind;
    root->userPointer = static_cast<InventoryPanel*>(s);
    // Checked here and unchecked in closingItemService.
    SetServiceButtonChecked(*root->manager, kind.button, true);
    if (&kind == &kShop)
        openShop(root, *s);
    else
        openStoreHouse(root, *s);
}

void closingItemService(DialogItem* root, ServiceState* s)
{
    DetachPlayerContainer(s->kind->attachArgument);
    SetServiceButtonChecked(*root->manager, s->kind->button, false);
    // Clearing the pointer before the delete makes later events on this root fall through to
    // DialogItemDefaultWorker in serviceWorker.
    root->userPointer = nullptr;
    delete s;
}

void closeItemService(DialogItem* root, const ServiceState& s)
{
    // The dialog is closed by name; its closing event then runs closingItemService.
    root->manager->CloseDialog(s.kind->dialog);
}

void tickItemService(DialogItem* root, ServiceState& s)
{
    if (containerState() == Container::kNone) {
        closeItemService(root, s);
        return;
    }
    // The order is the delayed first refresh, then any wanted refresh, then a wanted close.
    if (s.delayedRefreshAt != 0 && clientTimeItemService() >= s.delayedRefreshAt) {
        s.delayedRefreshAt = 0;
        refreshItemService(root, s);
    }
    if (s.refreshWanted) {
        s.refreshWanted = false;
        refreshItemService(root, s);
    }
    if (s.closeWanted)
        closeItemService(root, s);
}

void clickedItemService(DialogItem* root, ServiceState& s, int32_t localId)
{
    // Other button clicks are not handled here; the next button turns the page by 1 and the
    // previous button by -1.
    if (localId != s.kind->previousId && localId != s.kind->nextId)
        return;
    s.Turn(localId == s.kind->nextId ? 1 : -1);
    refreshItemService(root, s);
}

void kindChosen(DialogItem* root, ServiceState& s)
{
    auto* list = dynamic_cast<DialogList*>(FindLiveItem(*root->manager, root->id + kKindList));
    // The selection is checked against the row count before the rows are read, so no selection
    // (-1) does nothing.
    if (!list || list->GetSelected() < 0 || list->GetSelected() >= list->GetRowCount())
        return;
    s.category = list->rows[static_cast<size_t>(list->GetSelected())].value;
    refreshItemService(root, s);
}

// A drop on the screen's background goes to the service itself, at no
// particular position.
int32_t queryItemService(DialogItem* root, ServiceState& s, intptr_t code, intptr_t p)
{
    DialogManager& manager = *root->manager;
    const Active* subject = observedSubject(s);
    switch (code) {
    case INV_QUERY_ACCEPTS_SOURCE: {
        const auto* question = reinterpret_cast<const DropQuery*>(p);
        if (!subject || !question)
            return 0;
        // The service accepts only drags whose source is in another dialog; a drag within its own
        // screen is refused.
        return manager.GetRootId(question->sourceId) != manager.GetRootId(question->targetId) ? 1 : 0;
    }
    case INV_QUERY_SOURCE_PLACE:
    case INV_QUERY_TARGET_PLACE: {
        auto* place = reinterpret_cast<DropPlace*>(p);
        if (!subject || !place)
            return 0;
        place->container = subject->GetHandle();
        place->placeKind = s.kind->placeKind;
        place->slotIndex = -1;
        return 1;
    }
    default:
        // Other queries go to the inventory worker as screen queries.
        return Menu_Inventory(root, kEventScreenQuery, code, p);
    }
}

void observedItemService(DialogItem* root, ServiceState& s, intptr_t event, intptr_t p)
{
    const auto* record = reinterpret_cast<const ObserverRecord*>(p);
    switch (event) {
    case kSubjectDestroyed:
        // The destroyed subject's observer is forgotten first, so the panel no longer refers to
        // it, and then the screen closes.
        if (record)
            s.ForgetObserver(record->observer);
        closeItemService(root, s);
        break;
    case kContainerAttachRefused:
        closeItemService(root, s);
        break;
    case kActiveContentLeft:
    case kActiveContentEntered:
    case kContainerAttached:
        // While the first delayed refresh is pending, it already covers these changes.
        if (s.delayedRefreshAt == 0)
            s.refreshWanted = true;
        break;
    default:
        break;
    }
}

int32_t serviceWorker(const ServiceKind& kind, DialogItem* item, uint32_t event, intptr_t a, intptr_t p)
{
    // The state is put in place before Menu_Inventory sees the opened event, so the inventory
    // worker finds its panel.
    if (event == kEventOpened) {
        openedItemService(item, kind);
        return Menu_Inventory(item, event, a, p);
    }
    ServiceState* s = item->userPointer ? stateOfItemService(item) : nullptr;
    if (!s)
        return DialogItemDefaultWorker(item, event, a, p);
    // The shared service input handler answers first when it takes the event.
    if (int32_t answer = 0; HandleServiceDialogInput(item, event, a, p, answer))
        return answer;
    switch (event) {
    case kEventClosing:
        closingItemService(item, s);
        return DialogItemDefaultWorker(item, event, a, p);
    case kEventRefresh:
        refreshItemService(item, *s);
        return kHandled;
    case kEventTick:
        tickItemService(item, *s);
        // The tick may have closed the dialog and freed the state; in that case nothing is passed
        // on.
        if (!item->userPointer)
            return kHandled;
        break;
    case kEventReport:
        if (a == kReportButtonClicked) {
            // Outside items get local id 0, which matches neither page button.
            clickedItemService(item, *s, LocalIdOf(*item, p));
            return kHandled;
        }
        // For a row click, p is the absolute id of the list that was clicked.
        if (a == kReportRowClicked && p == item->id + kKindList) {
            kindChosen(item, *s);
            return kHandled;
        }
        break;
    case kEventScreenQuery:
        return queryItemService(item, *s, a, p);
    case kEventObservedChange:
        observedItemService(item, *s, a, p);
        return kHandled;
    default:
        break;
    }
    return Menu_Inventory(item, event, a, p);
}

} // namespace

int32_t Menu_Shop(DialogItem* item, uint32_t event, intptr_t a, intptr_t p)
{
    return serviceWorker(kShop, item, event, a, p);
}

int32_t Menu_StoreHouse(DialogItem* item, uint32_t event, intptr_t a, intptr_t p)
{
    return serviceWorker(kStoreHouse, item, event, a, p);
}
