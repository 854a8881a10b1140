/*
 * Runs the player-to-player "Trade" dialog: Menu_Trade is its worker, and OpenTradeScreen passes
 * it a TradeState through the open call. On kEventOpened the worker keeps that state in one
 * program-wide slot, tagged with the root's id. It then lays out the cargo and slot panels,
 * attaches observers to both containers and both contracts, and draws everything. Later events
 * reach the state only while the root id matches. Observed changes redraw the goods, money and
 * contract pictures, and clicks send chat commands such as "/te", "/tok", "/tb" and "/tub", which
 * the server acts on. Closing takes the state out of the slot, which frees it with its observers.
 */
#include "game/screens/TradeScreen.h"

#include "game/client/Client.h"
#include "game/client/RequestSenders.h"
#include "game/model/Active.h"
#include "game/model/ActivePrototype.h"
#include "game/model/Item.h"
#include "game/model/ItemPrototype.h"
#include "game/model/PrototypesManager.h"
#include "game/model/SubjectEvents.h"
#include "game/screens/FindDescendant.h"
#include "game/screens/InventoryQueries.h"
#include "game/screens/InventoryScreen.h"
#include "game/screens/ScreenWorkers.h"
#include "game/screens/SlotPages.h"
#include "game/ui/DialogButton.h"
#include "game/ui/DialogEvents.h"
#include "game/ui/DialogImage.h"
#include "game/ui/DialogInfo.h"
#include "game/ui/DialogItem.h"
#include "game/ui/DialogManager.h"
#include "game/ui/DialogText.h"
#include "game/client/Interface.h"
#include "game/world/WorldManager.h"

#include "engine/base/EventKeyboard.h"

#include <algorithm>
#include <cinttypes>
#include <vector>

// Player-to-player trade ("Trade"): the two trade containers the server
// made, the own goods dragged in from the cargo, the money and robot offers
// and the deal's commands, which the server interprets.

namespace {

// Local ids of the layout.
constexpr int32_t kTradeCancel = 3;
// Layout ids are offsets from the root's id, so each page button is found as the root id plus this
// value.
constexpr int32_t kPartnerPrev = 5;
constexpr int32_t kPartnerNext = 6;
constexpr int32_t kOwnPrev = 7;
constexpr int32_t kOwnNext = 8;
constexpr int32_t kPartnerPicture = 10;
constexpr int32_t kOwnPicture = 11;
constexpr int32_t kPartnerName = 12;
constexpr int32_t kOwnName = 13;
constexpr int32_t kPartnerMoney = 14;
constexpr int32_t kOwnMoney = 15;
constexpr int32_t kOwnConfirm = 21;
constexpr int32_t kPartnerConfirm = 22;
constexpr int32_t kOwnBlock = 23;
constexpr int32_t kPartnerBlock = 24;
constexpr int32_t kRobotChoice = 25;
constexpr int32_t kPartnerMoney1 = 27;
constexpr int32_t kOwnMoney1 = 28;
constexpr int32_t kPartnerSlots = 100;
// pressed() ignores presses on child ids 101 through 112, inclusive, as local ids.
constexpr int32_t kFirstPartnerSlot = 101;
constexpr int32_t kLastPartnerSlot = 112;
constexpr int32_t kOwnSlots = 300;
constexpr int32_t kToolTips = 700;

// Item types in a trade container: the side's contract and the two
// currencies.
constexpr int32_t kTypeContract = 14;
constexpr int32_t kTypeMoney = 15;
constexpr int32_t kTypeMoney1 = 19;
// The contract's state bits, kept in its durability.
constexpr int kParamContractState = 2;
// Bits tested with &, so a state of 6 shows both the confirmed and the blocked picture.
constexpr uint32_t kStateConfirmed = 2;
constexpr uint32_t kStateBlocked = 4;
// Pictures of the interface's Shaders list for the contract's state.
constexpr int32_t kPictureOpen = 84;
constexpr int32_t kPictureConfirmed = 85;
constexpr int32_t kPictureUnblocked = 95;
constexpr int32_t kPictureBlocked = 98;


// The open screen's state and its root.
struct OpenTrade {
    // One trade state for the whole program, owned here; rootId ties it to the dialog root that
    // took it.
    std::unique_ptr<TradeState> state;
    int32_t rootId = 0;
};

OpenTrade& Opened()
{
    // A function-local static, created on first use and shared by every call.
    static OpenTrade openedTrade;
    return openedTrade;
}

TradeState* stateOfTrade(const DialogItem* root)
{
    OpenTrade& openedTrade = Opened();
    // A root other than the one that took the state gets null, and Menu_Trade then hands its
    // events to the default worker.
    return openedTrade.state && openedTrade.rootId == root->id ? openedTrade.state.get() : nullptr;
}

DialogItem* localTrade(DialogItem* root, int32_t localId)
{
    // Local id to live item: with a root id of 5000, kOwnMoney (15) finds item 5015; null when
    // that item is gone.
    return FindLiveItem(*root->manager, root->id + localId);
}

const ResourceList* itemImagesTrade()
{
    // Without a client the images get a null resource list.
    return GlobalClient ? &GlobalClient->resourceRegistry.GetShaders() : nullptr;
}

Active* activeOf(uint32_t handle)
{
    // Handle 0 is not looked up; an entity not of kind kActive also gives null.
    Entity* entity = handle != 0 ? GetEntityByHandle(handle) : nullptr;
    return entity && entity->IsA(Kind::kActive) ? static_cast<Active*>(entity) : nullptr;
}

const std::vector<uint32_t>* contentsOfTrade(Active* container)
{
    return container ? container->GetContents(kPlaceContents, 0) : nullptr;
}

int32_t itemTypeTrade(const Entity& entity)
{
    // An entity without an item prototype gets -1, which matches none of the item-type constants.
    const auto* prototype = dynamic_cast<const ItemPrototype*>(entity.GetPrototype());
    return prototype ? prototype->GetItemKind() : -1;
}

// The index of the item's value per piece in the money units; -1 for any
// other value or for an entity that is no money.
int moneyUnitIndex(const Entity& entity)
{
    const int32_t type = itemTypeTrade(entity);
    if (!entity.IsItem() || (type != kTypeMoney && type != kTypeMoney1))
        return -1;
    // This cast depends on the check above: a type other than -1 means the dynamic_cast found an
    // ItemPrototype.
    const int32_t unit = static_cast<const ItemPrototype*>(entity.GetPrototype())->GetWord(0);
    const auto& units = TradeState::kMoneyUnits;
    const auto found = std::find(units.begin(), units.end(), unit);
    // A piece value of 10000 gives index 1; a value missing from kMoneyUnits, for example 500,
    // gives -1.
    return found != units.end() ? static_cast<int>(found - units.begin()) : -1;
}

// The first contract of the container; null without one.
Entity* contractOf(Active* container)
{
    const std::vector<uint32_t>* contents = contentsOfTrade(container);
    if (!contents)
        return nullptr;
    for (const uint32_t handle : *contents) {
        Entity* entity = handle != 0 ? GetEntityByHandle(handle) : nullptr;
        if (entity && entity->IsItem() && itemTypeTrade(*entity) == kTypeContract)
            return entity;
    }
    return nullptr;
}

uint32_t contractState(Active* container)
{
    const Entity* contract = contractOf(container);
    // A container without a contract reads as state 0, so it shows the open and unblocked
    // pictures.
    return contract ? static_cast<uint32_t>(contract->GetParam(kParamContractState)) : 0u;
}

// The worth of the container's money of the item type. Summed and shown in
// 64 bits: a few thousand pieces of the largest unit pass 32 bits.
int64_t moneyOf(Active* container, int32_t type)
{
    int64_t sum = 0;
    const std::vector<uint32_t>* contents = contentsOfTrade(container);
    if (!contents)
        return 0;
    for (const uint32_t handle : *contents) {
        const Entity* entity = handle != 0 ? GetEntityByHandle(handle) : nullptr;
        if (!entity || !entity->IsItem() || itemTypeTrade(*entity) != type)
            continue;
        // Each stack adds pieces times piece value. The count is widened to 64 bits before the
        // multiply, so 3 pieces of 1000000 and 7 of 10000 sum to 3070000 without wrapping.
        const auto amount = static_cast<uint32_t>(entity->GetParam(Item::kParamStack));
        const int32_t unit = static_cast<const ItemPrototype*>(entity->GetPrototype())->GetWord(0);
        sum += static_cast<int64_t>(amount) * unit;
    }
    return sum;
}

void showMoneyTrade(DialogItem* root, int32_t localId, int64_t sum)
{
    DialogItem* item = localTrade(root, localId);
    if (DialogText* text = item ? item->AsText() : nullptr) {
        // Formatted printf-style with the 64-bit specifier, then laid out again because the width
        // may change.
        text->SetText("%" PRId64, sum);
        text->Relayout();
    }
}

void showPictureTrade(DialogItem* root, int32_t localId, int32_t entry)
{
    DialogItem* item = localTrade(root, localId);
    if (DialogButton* button = item ? item->AsButton() : nullptr)
        button->SetNormalImage(entry);
}

void showContract(DialogItem* root, Active* container, int32_t confirmId, int32_t blockId)
{
    const uint32_t state = contractState(container);
    // State 2 shows picture 85 and picture 95; state 4 shows picture 84 and picture 98.
    showPictureTrade(root, confirmId, (state & kStateConfirmed) != 0 ? kPictureConfirmed : kPictureOpen);
    showPictureTrade(root, blockId, (state & kStateBlocked) != 0 ? kPictureBlocked : kPictureUnblocked);
}

// The name of the entity that holds the container.
void showHolderName(DialogItem* root, int32_t localId, uint32_t containerHandle)
{
    DialogItem* item = localTrade(root, localId);
    DialogText* text = item ? item->AsText() : nullptr;
    if (!text)
        return;
    const Active* container = activeOf(containerHandle);
    // The holder is whatever entity the container's place names; with no container, or a place of
    // 0, the name is empty.
    const Entity* holder = container && container->GetPlace().container != 0
                               ? GetEntityByHandle(container->GetPlace().container)
                               : nullptr;
    text->SetReadyText(holder ? holder->GetDisplayName() : std::string());
    text->Relayout();
}

void showPrototypePicture(DialogItem* root, int32_t localId, const EntityPrototype* prototype)
{
    DialogItem* item = localTrade(root, localId);
    DialogImage* image = item ? item->AsImage() : nullptr;
    if (!image)
        return;
    const auto* active = dynamic_cast<const ActivePrototype*>(prototype);
    // A prototype that is not an ActivePrototype shows shader entry 0.
    image->SetShader(active ? static_cast<int32_t>(active->GetIcon()) : 0, itemImagesTrade());
}

// A side whose container is gone shows no goods and no pages.
void clearSide(DialogManager& manager, InventoryPanel& panel, int32_t previousId, int32_t nextId)
{
    // Each live slot is sent an empty item, and both page buttons lose their visible and enabled
    // flags.
    for (DialogItem* slot : panel.slots) {
        if (slot->IsLive())
            slot->Call(kEventScreenQuery, INV_QUERY_SET_ITEM, 0);
    }
    for (const int32_t id : {previousId, nextId}) {
        if (DialogItem* button = FindLiveItem(manager, id))
            button->flags &= ~(DialogItem::kFlagVisible | DialogItem::kFlagEnabled);
    }
}

void refreshTrade(DialogItem* root, TradeState& s)
{
    DialogManager& manager = *root->manager;
    Active* own = activeOf(s.firstContainer);
    Active* partner = activeOf(s.secondContainer);
    // Each side carries its container, its panel, its absolute page-button ids and its named robot
    // slot. FillTradeSlotPages fills both sides; a side whose handle no longer resolves is then
    // emptied by clearSide.
    const TradeSlotSide ownSide{own, &s.own, root->id + kOwnPrev, root->id + kOwnNext,
                                FindNamedChild(root, "SlotRobotSelf")};
    const TradeSlotSide partnerSide{partner, &s.partner, root->id + kPartnerPrev, root->id + kPartnerNext,
                                    FindNamedChild(root, "SlotRobotPart")};
    FillTradeSlotPages(partnerSide, ownSide, manager);
    if (!own)
        clearSide(manager, s.own, ownSide.previousId, ownSide.nextId);
    if (!partner)
        clearSide(manager, s.partner, partnerSide.previousId, partnerSide.nextId);

    // The contract pictures and the four money totals are rebuilt from the containers' contents on
    // every refresh.
    showContract(root, own, kOwnConfirm, kOwnBlock);
    showContract(root, partner, kPartnerConfirm, kPartnerBlock);
    showMoneyTrade(root, kOwnMoney, moneyOf(own, kTypeMoney));
    showMoneyTrade(root, kPartnerMoney, moneyOf(partner, kTypeMoney));
    showMoneyTrade(root, kOwnMoney1, moneyOf(own, kTypeMoney1));
    showMoneyTrade(root, kPartnerMoney1, moneyOf(partner, kTypeMoney1));
}

std::unique_ptr<ObserverDialog> observe(Entity* subject, const DialogItem* root)
{
    // No observer for a null subject; each observer is bound to the root's id.
    return subject ? std::make_unique<ObserverDialog>(subject, root->id) : nullptr;
}

void openedTrade(DialogItem* root, TradeState* given)
{
    OpenTrade& current = Opened();
    // Resetting frees any earlier state before the new one is stored; with no state the root id
    // goes back to 0.
    current.state.reset(given);
    current.rootId = given ? root->id : 0;
    // The robot pop-ups wait hidden, also on a screen opened without a trade,
    // where they would stand in the window's corner.
    for (const char* name : {"ToolTipsRobot", "SelectRobot"}) {
        if (DialogItem* item = FindNamedChild(root, name))
            item->Hide();
    }
    if (!given)
        return;
    TradeState& s = *given;
    DialogManager& manager = *root->manager;
    root->userPointer = &s.own;

    // The cargo window is opened only when it was not already open. openedCargo records this, so
    // closingTrade closes only a cargo window the trade opened.
    manager.CloseDialog("InvInst");
    manager.CloseDialog("InGame");
    if (!manager.IsOpen("InvCargo"))
        s.openedCargo = manager.OpenDialog("InvCargo");

    showHolderName(root, kOwnName, s.firstContainer);
    showHolderName(root, kPartnerName, s.secondContainer);
    const Entity* hero = GlobalClient ? GlobalClient->interface.GetHero() : nullptr;
    showPrototypePicture(root, kOwnPicture, hero ? hero->GetPrototype() : nullptr);
    showPrototypePicture(root, kPartnerPicture, GetPrototypeOrDefault(s.partnerPrototype));
    // The partner's confirm and block pictures only show state; with them disabled, only the own
    // buttons can send commands.
    for (const int32_t indicator : {kPartnerConfirm, kPartnerBlock}) {
        if (DialogItem* item = localTrade(root, indicator))
            item->flags &= ~DialogItem::kFlagEnabled;
    }

    // The panels are emptied, then their drop list and slots are collected before the first
    // refresh, which fills those slots.
    s.own.Reset();
    s.partner.Reset();
    CollectDropList(manager, s.own, {"InvInst", "InvCargo", "Trade"});
    CollectSlots(manager, localTrade(root, kOwnSlots), s.own);
    CollectSlots(manager, localTrade(root, kPartnerSlots), s.partner);

    Active* own = activeOf(s.firstContainer);
    Active* partner = activeOf(s.secondContainer);
    // Contracts are observed only if they exist at opening; money items get observers later, as
    // they enter a container.
    s.ownObserver = observe(own, root);
    s.partnerObserver = observe(partner, root);
    s.ownContractObserver = observe(contractOf(own), root);
    s.partnerContractObserver = observe(contractOf(partner), root);
    refreshTrade(root, s);
}

void closingTrade(DialogItem* root)
{
    OpenTrade& current = Opened();
    if (current.rootId != root->id)
        return;
    root->userPointer = nullptr;
    // Moving the state into a local frees it, with every observer, on return; openedCargo is read
    // first.
    std::unique_ptr<TradeState> state = std::move(current.state);
    current.rootId = 0;
    if (state && state->openedCargo)
        root->manager->CloseDialog("InvCargo");
}

void showRobotChoice(DialogManager& manager, DialogItem* choice)
{
    // The choice and each child are raised to the front, and each child's robot handle is cleared
    // and redrawn, so every child starts empty.
    choice->Show();
    manager.BringToFront(choice->id);
    std::vector<DialogItem*> children;
    manager.GetChildren(choice->id, children);
    for (DialogItem* child : children) {
        manager.BringToFront(child->id);
        child->userPointer = nullptr;
        child->Call(kEventRefresh);
    }
    Entity* hero = GlobalClient ? GlobalClient->interface.GetHero() : nullptr;
    // The hero's stored robots are read only when the hero is an Active.
    const std::vector<uint32_t>* stored =
        hero && hero->IsA(Kind::kActive) ? static_cast<Active*>(hero)->GetContents(kPlaceStoredRobots, 0) : nullptr;
    if (!stored)
        return;
    auto give = [](DialogItem* child, uint32_t robot) {
        // The robot's handle is kept in the child's user pointer; pressed() reads it back when
        // that child is pressed.
        child->userPointer = reinterpret_cast<void*>(static_cast<uintptr_t>(robot));
        child->Call(kEventRefresh);
    };
    // The first pass gives stored robot i to child i, and a zero handle leaves that child empty.
    // The second pass puts robots past the child count into the first empty children. With 3
    // children and {A, 0, B, C}, the children get A, none and B, then C fills child 1.
    for (size_t i = 0; i < stored->size() && i < children.size(); ++i) {
        if ((*stored)[i] != 0)
            give(children[i], (*stored)[i]);
    }
    for (size_t i = children.size(); i < stored->size(); ++i) {
        if ((*stored)[i] == 0)
            continue;
        const auto empty = std::find_if(children.begin(), children.end(),
                                        [](const DialogItem* child) { return child->userPointer == nullptr; });
        if (empty == children.end())
            break;
        give(*empty, (*stored)[i]);
    }
}

void clickedTrade(DialogItem* root, TradeState& s, int32_t localId)
{
    switch (localId) {
    case kTradeCancel:
        // Cancelling, confirming and blocking are only requests; the server changes the contract,
        // and the observers then redraw it.
        SendChatRequest("/te");
        break;
    case kPartnerPrev:
    case kPartnerNext:
        // Turns the partner's page by one, forward or back, and redraws so the slots show the new
        // page.
        s.partner.Turn(localId == kPartnerNext ? 1 : -1);
        refreshTrade(root, s);
        break;
    case kOwnPrev:
    case kOwnNext:
        s.own.Turn(localId == kOwnNext ? 1 : -1);
        refreshTrade(root, s);
        break;
    case kOwnConfirm:
        SendChatRequest("/tok");
        break;
    case kOwnBlock:
        // Toggles the block: "/tub" when the own contract is already blocked, otherwise "/tb".
        SendChatRequest((contractState(activeOf(s.firstContainer)) & kStateBlocked) != 0 ? "/tub" : "/tb");
        break;
    case kRobotChoice:
        if (DialogItem* choice = FindNamedChild(root, "SelectRobot")) {
            if (choice->IsVisible())
                choice->Hide();
            else
                showRobotChoice(*root->manager, choice);
        }
        break;
    default:
        break;
    }
}

// A left press: a robot of the choice is offered, the partner's goods stay
// where they are, and the own goods are dragged as in the inventory.
int32_t pressed(DialogItem* root, int32_t childId)
{
    DialogItem* choice = FindNamedChild(root, "SelectRobot");
    DialogItem* child = FindLiveItem(*root->manager, childId);
    // A press on a child of the robot choice hides the choice and offers the robot whose handle
    // that child holds.
    if (choice && child && child->parentId == choice->id) {
        choice->Hide();
        SendOfferRobotTrade(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(child->userPointer)));
        return kHandled;
    }
    const int32_t localId = childId - root->id;
    if (localId >= kFirstPartnerSlot && localId <= kLastPartnerSlot)
        return kHandled;
    // Any other press is passed to the inventory worker as a left-down report, which starts the
    // drag of own goods.
    return Menu_Inventory(root, kEventReport, kEventLeftDown, childId);
}

int32_t reportTrade(DialogItem* root, TradeState& s, intptr_t code, intptr_t childId)
{
    switch (code) {
    case kEventLeftDown:
        return pressed(root, static_cast<int32_t>(childId));
    case kEventLeftUp:
        // A release counts as a click on the child's local id, its id minus the root's id.
        clickedTrade(root, s, static_cast<int32_t>(childId) - root->id);
        return kHandled;
    case kEventPointerEntered:
    case kEventPointerLeft:
        // Pointer enter and leave go to both tooltip holders, the layout's and the robot choice's.
        ReportToToolTips(localTrade(root, kToolTips), code, childId);
        ReportToToolTips(FindNamedChild(root, "ToolTipsRobot"), code, childId);
        return kHandled;
    default:
        return kNotHandled;
    }
}

void keyDownTrade(DialogItem* root, intptr_t key)
{
    DialogManager& manager = *root->manager;
    // Keys other than Escape go to the game. Escape sends a release to the cancel button at the
    // pointer's position, so it ends up as the "/te" request.
    if (key != kDialogKeyEscape) {
        PassKeyToGame(manager, key);
        return;
    }
    PointerEvent pointer{manager.pointerWindowPosition.x, manager.pointerWindowPosition.y};
    manager.CallItem(root->id + kTradeCancel, kEventLeftUp, reinterpret_cast<intptr_t>(&pointer), 0);
}

// The side whose container observer reported; null for another observer.
std::array<std::unique_ptr<ObserverDialog>, 3>* moneyObserversOf(TradeState& s, const Observer* from)
{
    // Matched by observer identity: only the two container observers map to a side's money
    // observers.
    if (from && from == s.ownObserver.get())
        return &s.ownMoney;
    if (from && from == s.partnerObserver.get())
        return &s.partnerMoney;
    return nullptr;
}

void observedTrade(DialogItem* root, TradeState& s, intptr_t event, intptr_t p)
{
    // The event's parameter points to the observer's record; record->a holds the entity that
    // entered or left.
    const auto* record = reinterpret_cast<const ObserverRecord*>(p);
    switch (event) {
    case kEntityChanged:
        refreshTrade(root, s);
        break;
    case kActiveContentLeft:
    case kActiveContentEntered: {
        auto* entity = record ? reinterpret_cast<Entity*>(record->a) : nullptr;
        auto* money = record ? moneyObserversOf(s, record->observer) : nullptr;
        // Only money with a known piece value has an observer slot. An entering item is observed
        // only if its unit's slot is empty, and a leaving item empties that slot.
        const int unit = entity && money ? moneyUnitIndex(*entity) : -1;
        if (unit >= 0) {
            auto& observer = (*money)[static_cast<size_t>(unit)];
            if (event == kActiveContentLeft)
                observer.reset();
            else if (!observer)
                observer = observe(entity, root);
        }
        refreshTrade(root, s);
        break;
    }
    default:
        break;
    }
}

int32_t queryTrade(DialogItem* root, intptr_t code, intptr_t p)
{
    switch (code) {
    // Goods go into the trade by a drop on an own slot, never on the
    // screen's background.
    case INV_QUERY_ACCEPTS_SOURCE:
    case INV_QUERY_SOURCE_PLACE:
    case INV_QUERY_TARGET_PLACE:
        return 0;
    case INV_QUERY_DRAG_ENDED:
    case INV_QUERY_DRAG_STARTED:
    case INV_QUERY_MARK_SLOTS:
    case INV_QUERY_DRAG_FINISHED:
    case INV_QUERY_CLEAR_MARKS:
        // The drag lifecycle queries go to the inventory worker, so dragging works as it does in
        // the inventory.
        return Menu_Inventory(root, kEventScreenQuery, code, p);
    default:
        return DialogItemDefaultWorker(root, kEventScreenQuery, code, p);
    }
}

} // namespace

bool OpenTradeScreen(DialogManager& dialogs, std::unique_ptr<TradeState> state)
{
    // Released so that the raw pointer can travel as the open call's parameter; Menu_Trade's
    // kEventOpened takes it over.
    TradeState* given = state.release();
    const bool openedTrade = dialogs.OpenDialog("Trade", reinterpret_cast<intptr_t>(given));
    // The screen took it when it is the open screen's state; otherwise the
    // dialog is missing or its worker did not run.
    if (Opened().state.get() != given) {
        delete given;
        return false;
    }
    return openedTrade;
}

bool CloseTradeScreen(DialogManager& dialogs)
{
    DialogInfo* info = dialogs.GetDialogInfo("Trade");
    if (!info || !info->openRoot)
        return false;
    // Only a live root is destroyed; the open root is cleared either way, and the result tells
    // whether a live screen was destroyed.
    const bool live = info->openRoot->IsLive();
    if (live)
        dialogs.DestroyItem(info->openRoot);
    info->openRoot = nullptr;
    return live;
}

const TradeState* GetOpenTradeState()
{
    // Null while no trade screen holds a state.
    return Opened().state.get();
}

int32_t Menu_Trade(DialogItem* item, uint32_t event, intptr_t a, intptr_t p)
{
    // Opening and closing are handled before the state lookup: at opening the state is not yet
    // stored, and closing takes it away. Both still run the default worker.
    if (event == kEventOpened) {
        openedTrade(item, reinterpret_cast<TradeState*>(a));
        return DialogItemDefaultWorker(item, event, a, p);
    }
    if (event == kEventClosing) {
        closingTrade(item);
        return DialogItemDefaultWorker(item, event, a, p);
    }
    TradeState* s = stateOfTrade(item);
    if (!s)
        return DialogItemDefaultWorker(item, event, a, p);
    switch (event) {
    case kEventRefresh:
        refreshTrade(item, *s);
        return kHandled;
    case kEventKeyDown:
        keyDownTrade(item, a);
        return kHandled;
    case kEventReport:
        // Reports that reportTrade does not handle fall through to the default worker.
        if (reportTrade(item, *s, a, p) == kHandled)
            return kHandled;
        break;
    case kEventTooltipQuery:
        // Returns 0 for the screen's own tooltip query.
        return 0;
    case kEventScreenQuery:
        return queryTrade(item, a, p);
    case kEventObservedChange:
        observedTrade(item, *s, a, p);
        return kHandled;
    default:
        break;
    }
    return DialogItemDefaultWorker(item, event, a, p);
}
