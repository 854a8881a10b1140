/*
 * Runs two dialogs through one worker, told apart by a RobotScreenKind: which place kind lists the
 * robots, which button is checked, and whether prices and the container attach apply. Opening
 * allocates a RobotScreenState into the root's user pointer and picks the list owner, the shop or
 * the hero, with an observer on it; closing deletes the state. Every refresh rereads the list,
 * clamps the index and fills or clears the table. Clicks move the index, change body, or open a
 * confirmation that carries the robot handle. The hull shop also attaches the player's container
 * to the shop, and it closes when that is refused or an observed subject ends.
 */
#include "game/client/Client.h"
#include "game/client/RequestSenders.h"
#include "game/model/Active.h"
#include "game/model/EntityPrototype.h"
#include "game/client/ObserverDialog.h"
#include "game/model/RobotPrototype.h"
#include "game/model/SubjectEvents.h"
#include "game/screens/InventoryScreen.h"
#include "game/screens/LocationScreen.h"
#include "game/screens/ScreenWorkers.h"
#include "game/screens/SlotPages.h"
#include "game/client/Container.h"
#include "game/ui/DialogItem.h"
#include "game/ui/DialogManager.h"
#include "game/ui/DialogModel.h"
#include "game/ui/DialogText.h"
#include "game/client/Interface.h"
#include "game/render3d/ResourceRegistry.h"
#include "game/world/WorldManager.h"

#include <memory>
#include <string>
#include <vector>

// The city's hull shop ("LocShopBody") and the hero's robot storehouse
// ("LocRobotStoreHouse"): one robot at a time, turning in a model view with
// its parameters beside it, and the two confirmations that buy a hull or
// sell a stored robot.

namespace {

// Local ids of both layouts.
constexpr int32_t kCounter = 8;
constexpr int32_t kModelView = 9;
constexpr int32_t kPrevious = 10;
constexpr int32_t kNext = 11;
constexpr int32_t kBuyOrUse = 12;
constexpr int32_t kSell = 13;
constexpr int32_t kName = 20;
constexpr int32_t kNumber = 21;
constexpr int32_t kRobotServiceCapacity = 25;
constexpr int32_t kClass = 47;
// The confirmations' button.
constexpr int32_t kConfirm = 4;

// The parameters shown as "%d", by local id.
struct ParameterText {
    int32_t localId;
    int parameter;
};
// Each text at the root id plus localId shows that parameter's total: {23, 28} puts parameter 28
// into the item root->id + 23.
constexpr ParameterText kParameterTexts[] = {{23, 28}, {27, 2}, {32, 26}, {34, 27}, {43, 21}, {45, 22}};
// Both are shown together in one text at kRobotServiceCapacity.
constexpr int kParamCapacity = 23;
constexpr int kParamExtraCapacity = 24;
// Only the hull shop shows the prices.
constexpr ParameterText kPriceTexts[] = {{kCounter, 0}, {49, 1}};
// Every text the table fills, to clear them together.
constexpr int32_t kTableTexts[] = {kCounter, kName, kNumber, 23, kRobotServiceCapacity, 27, 32, 34, 43, 45, kClass, 49};

// Indexed by the prototype's robot case; a case outside 0 to 3 leaves the class text empty.
const char* const kRobotCases[] = {"robot_case_fighter", "robot_case_scout", "robot_case_trader",
                                   "robot_case_miner"};

// Half the angle the model view turns by every tick.
constexpr float kRobotServiceTurnHalfAngle = 0.0019800132f;
// The location searched for from the player robot's holder when the hull shop opens.
constexpr int32_t kLocationTypeShopBody = 5;
// Without this flag on the shop's prototype, no attach is asked for and the list stays empty.
constexpr uint32_t kRobotServiceFlagAttachable = 0x100;

struct RobotScreenKind {
    // dialog is the name CloseDialog gets; button is the service button that stays checked while
    // the dialog is open.
    const char* dialog;
    const char* button;
    // The list of robots: the hull shop's contents or the hero's stored
    // robots.
    int32_t placeKind;
    bool hullShop;
};
constexpr RobotScreenKind kHullShop{"LocShopBody", "ShopRobot", kPlaceContents, true};
constexpr RobotScreenKind kRobotStore{"LocRobotStoreHouse", "StoreRobots", kPlaceStoredRobots, false};

// The root's user pointer.
struct RobotScreenState {
    const RobotScreenKind* kind = nullptr;
    // Set only by the hull shop, to hear the attach answer.
    std::unique_ptr<ObserverDialog> containerObserver;
    // On the hull shop or on the hero.
    std::unique_ptr<ObserverDialog> listObserver;
    // Handle of the list owner, resolved again on every refresh.
    uint32_t listOwner = 0;
    // Zero based, and kept within 0 to count - 1 by refresh.
    int32_t index = 0;
    // Handle of the shown robot, or 0 when none is shown.
    uint32_t robot = 0;
    int32_t count = 0;
    // Set while opening when the container is missing or busy; the next tick then closes the
    // dialog.
    bool closeWanted = false;
};

RobotScreenState* stateOfRobotService(DialogItem* root)
{
    return static_cast<RobotScreenState*>(root->userPointer);
}

// Null without a client.
Container* playerContainerRobotService()
{
    return GlobalClient ? &GlobalClient->interface.GetContainer() : nullptr;
}

DialogText* textOfRobotService(DialogItem* root, int32_t localId)
{
    // Null when the item is gone or is not a text.
    DialogItem* item = FindLiveItem(*root->manager, root->id + localId);
    return item ? item->AsText() : nullptr;
}

// Null unless the item is a model view.
DialogModel* modelViewOf(DialogItem* root)
{
    DialogItem* item = FindLiveItem(*root->manager, root->id + kModelView);
    return item && item->GetType() == DialogItem::kKindModel ? static_cast<DialogModel*>(item) : nullptr;
}

// Always shows the total, with flag 1, of the parameter.
void showNumber(DialogItem* root, int32_t localId, const Entity& robot, int parameter)
{
    if (DialogText* text = textOfRobotService(root, localId)) {
        text->SetText("%d", Entity::ParamToInt(robot.ApplyModifiers(parameter, 0.0, 1)));
        text->Relayout();
    }
}

void showReadyRobotService(DialogItem* root, int32_t localId, const std::string& shown)
{
    if (DialogText* text = textOfRobotService(root, localId)) {
        text->SetReadyText(shown);
        text->Relayout();
    }
}

// The non-empty entries of the list, in order.
std::vector<uint32_t> listedRobots(const RobotScreenState& s)
{
    std::vector<uint32_t> robots;
    // Once the list observer is reset or its subject is gone, the list reads empty.
    Entity* owner = s.listObserver && s.listObserver->GetSubject() ? GetEntityByHandle(s.listOwner) : nullptr;
    if (!owner || !owner->IsA(Kind::kActive))
        return robots;
    if (const std::vector<uint32_t>* list = static_cast<Active*>(owner)->GetContents(s.kind->placeKind, 0)) {
        for (const uint32_t handle : *list) {
            // Empty slots are skipped, so contents {5, 0, 9} give two robots and a count of 2.
            if (handle != 0)
                robots.push_back(handle);
        }
    }
    return robots;
}

void showTable(DialogItem* root, const RobotScreenState& s, Entity& robot)
{
    const EntityPrototype* base = robot.GetPrototype();
    const auto* prototype =
        base && base->IsA(RobotPrototype::kCode) ? static_cast<const RobotPrototype*>(base) : nullptr;
    showReadyRobotService(root, kName, prototype ? prototype->GetName() : std::string());
    if (DialogText* text = textOfRobotService(root, kNumber)) {
        text->SetText("%d", prototype ? prototype->GetShownNumber() : 0);
        text->Relayout();
    }
    for (const ParameterText& shown : kParameterTexts)
        showNumber(root, shown.localId, robot, shown.parameter);
    if (DialogText* text = textOfRobotService(root, kRobotServiceCapacity)) {
        const int32_t capacity = Entity::ParamToInt(robot.ApplyModifiers(kParamCapacity, 0.0, 1));
        const int32_t extra = Entity::ParamToInt(robot.ApplyModifiers(kParamExtraCapacity, 0.0, 1));
        // Capacity 40 with extra 60 reads "40/60"; extra 0 gives just "40".
        if (extra != 0)
            text->SetText("%d/%d", capacity, extra);
        else
            text->SetText("%d", capacity);
        text->Relayout();
    }
    const int32_t robotCase = prototype ? prototype->GetRobotCase() : -1;
    const bool known = robotCase >= 0 && robotCase < static_cast<int32_t>(std::size(kRobotCases));
    showReadyRobotService(root, kClass, known ? root->manager->GetLocalization().Get(kRobotCases[robotCase]) : std::string());
    // The storehouse shows a one-based position: index 0 of 3 robots reads "1/3".
    if (s.kind->hullShop) {
        for (const ParameterText& shown : kPriceTexts)
            showNumber(root, shown.localId, robot, shown.parameter);
    } else if (DialogText* text = textOfRobotService(root, kCounter)) {
        text->SetText("%d/%d", s.index + 1, s.count);
        text->Relayout();
    }
}

void clearTable(DialogItem* root)
{
    for (const int32_t localId : kTableTexts)
        showReadyRobotService(root, localId, std::string());
    // The counter is emptied with the rest, then set to "-".
    showReadyRobotService(root, kCounter, "-");
}

void refreshRobotService(DialogItem* root, RobotScreenState& s)
{
    const std::vector<uint32_t> robots = listedRobots(s);
    s.count = static_cast<int32_t>(robots.size());
    // Index 4 with count 3 becomes 2; with count 0 it becomes -1 and then 0.
    if (s.index >= s.count)
        s.index = s.count - 1;
    if (s.index < 0)
        s.index = 0;
    Entity* robot = s.count > 0 ? GetEntityByHandle(robots[static_cast<size_t>(s.index)]) : nullptr;
    // A handle that resolves to a released or non-robot entity counts as no robot.
    if (robot && (!robot->IsRobot() || robot->IsReleased()))
        robot = nullptr;
    DialogModel* view = modelViewOf(root);
    // The view gets the robot even when it is null.
    if (view)
        view->ShowRobot(robot);
    if (!robot) {
        // Zero keeps buy and sell from opening a confirmation.
        s.robot = 0;
        clearTable(root);
        return;
    }
    s.robot = robot->GetHandle();
    showTable(root, s, *robot);
}

void giveModelViewTheLists(DialogItem* root)
{
    DialogModel* view = modelViewOf(root);
    ResourceRegistry* registry = GetResourceRegistry();
    // Both lists come from the resource registry; without the registry or the view, nothing is
    // set.
    if (!view || !registry)
        return;
    view->modelList = &registry->GetModels();
    view->shaderList = &registry->GetShaders();
}

void openHullShop(DialogItem* root, RobotScreenState& s)
{
    Container* container = playerContainerRobotService();
    // Closing is left to the tick, through closeWanted.
    if (!container || container->GetState() != Container::kNone) {
        s.closeWanted = true;
        return;
    }
    Entity* shop = FindLocationOfType(GetPlayerRobotHolder(), kLocationTypeShopBody);
    const EntityPrototype* prototype = shop ? shop->GetPrototype() : nullptr;
    if (!prototype || !prototype->HasFlags(kRobotServiceFlagAttachable))
        return;
    // The answer comes back through the container observer as kContainerAttached or
    // kContainerAttachRefused.
    container->RequestAttach(shop, 0);
    s.containerObserver = std::make_unique<ObserverDialog>(container, root->id);
    s.listOwner = shop->GetHandle();
    s.listObserver = std::make_unique<ObserverDialog>(shop, root->id);
    root->manager->CloseDialog("InvInst");
    giveModelViewTheLists(root);
}

void openRobotStore(DialogItem* root, RobotScreenState& s)
{
    // Both kinds close InvInst on opening; the storehouse does so before looking up the hero.
    root->manager->CloseDialog("InvInst");
    if (Entity* hero = GlobalClient ? GlobalClient->interface.GetHero() : nullptr) {
        s.listOwner = hero->GetHandle();
        s.listObserver = std::make_unique<ObserverDialog>(hero, root->id);
    }
    giveModelViewTheLists(root);
}

void openedRobotService(DialogItem* root, const RobotScreenKind& kind)
{
    // The state is in place before the kind's opening, which fills its observers, and before the
    // first refresh.
    auto* s = new RobotScreenState;
    s->kind = &kind;
    root->userPointer = s;
    SetServiceButtonChecked(*root->manager, kind.button, true);
    if (kind.hullShop)
        openHullShop(root, *s);
    else
        openRobotStore(root, *s);
    refreshRobotService(root, *s);
}

void closingRobotService(DialogItem* root, RobotScreenState* s)
{
    // Called for both kinds, including the storehouse.
    DetachPlayerContainer(0);
    SetServiceButtonChecked(*root->manager, s->kind->button, false);
    // Cleared before the delete, so later events find no state and go to the default worker.
    root->userPointer = nullptr;
    delete s;
}

void clickedRobotService(DialogItem* root, RobotScreenState& s, int32_t localId)
{
    DialogManager& manager = *root->manager;
    switch (localId) {
    case kPrevious:
        // Previous and next stop at the ends but always refresh.
        if (s.index > 0)
            --s.index;
        refreshRobotService(root, s);
        break;
    case kNext:
        if (s.index < s.count - 1)
            ++s.index;
        refreshRobotService(root, s);
        break;
    case kBuyOrUse:
        if (s.kind->hullShop) {
            if (s.robot != 0)
                manager.OpenDialog("RobotBuyConfirm", static_cast<intptr_t>(s.robot));
        } else if (s.count > 0) {
            SendChangeBody(s.robot);
            // Refreshes at once; the list also refreshes when the hero's contents change.
            refreshRobotService(root, s);
        }
        break;
    case kSell:
        // Selling needs a shown robot in the storehouse; the hull shop ignores this button.
        if (!s.kind->hullShop && s.count > 0 && s.robot != 0)
            manager.OpenDialog("RobotSellConfirm", static_cast<intptr_t>(s.robot));
        break;
    default:
        break;
    }
}

void observedRobotService(DialogItem* root, RobotScreenState& s, intptr_t event, intptr_t p)
{
    const auto* record = reinterpret_cast<const ObserverRecord*>(p);
    const Observer* from = record ? record->observer : nullptr;
    // The storehouse has only the hero's observer: that observer's end resets it, and content
    // changes refresh.
    if (!s.kind->hullShop) {
        // The robot storehouse only follows the hero.
        if (event == kSubjectDestroyed && from && from == s.listObserver.get())
            s.listObserver.reset();
        else if (event == kActiveContentLeft || event == kActiveContentEntered)
            refreshRobotService(root, s);
        return;
    }
    switch (event) {
    case kSubjectDestroyed:
        if (from && from == s.containerObserver.get())
            s.containerObserver.reset();
        else if (from && from == s.listObserver.get())
            s.listObserver.reset();
        // Any observed end closes the hull shop, whichever observer reported it.
        root->manager->CloseDialog(s.kind->dialog);
        break;
    case kContainerAttachRefused:
        // A refused attach also closes the dialog.
        root->manager->CloseDialog(s.kind->dialog);
        break;
    case kActiveContentLeft:
    case kActiveContentEntered:
    case kContainerAttached:
        refreshRobotService(root, s);
        break;
    default:
        break;
    }
}

int32_t robotScreenWorker(const RobotScreenKind& kind, DialogItem* item, uint32_t event, intptr_t a, intptr_t p)
{
    // Opening is handled before the state lookup, since it creates the state.
    if (event == kEventOpened) {
        openedRobotService(item, kind);
        return DialogItemDefaultWorker(item, event, a, p);
    }
    RobotScreenState* s = stateOfRobotService(item);
    if (!s)
        return DialogItemDefaultWorker(item, event, a, p);
    // Shared service input gets the first look, and whatever it handles returns its answer.
    if (int32_t answer = 0; HandleServiceDialogInput(item, event, a, p, answer))
        return answer;
    switch (event) {
    case kEventClosing:
        // Falls through to the default worker after the state is deleted.
        closingRobotService(item, s);
        break;
    case kEventRefresh:
        refreshRobotService(item, *s);
        return kHandled;
    case kEventTick:
        // The model view turns a little on each tick.
        if (DialogModel* view = modelViewOf(item))
            view->Turn(kRobotServiceTurnHalfAngle);
        if (s->closeWanted)
            item->manager->CloseDialog(kind.dialog);
        return kHandled;
    case kEventReport:
        if (a == kReportButtonClicked) {
            clickedRobotService(item, *s, LocalIdOf(*item, p));
            return kHandled;
        }
        break;
    case kEventObservedChange:
        observedRobotService(item, *s, a, p);
        return kHandled;
    default:
        break;
    }
    return DialogItemDefaultWorker(item, event, a, p);
}

// The confirmations keep the robot they were opened for in the root's user
// pointer; their buttons close them by their commands.
int32_t confirmWorker(void (*send)(uint32_t), DialogItem* item, uint32_t event, intptr_t a, intptr_t p)
{
    switch (event) {
    case kEventOpened:
        // The handle in a is kept as an integer inside the pointer, not as an address.
        item->userPointer = reinterpret_cast<void*>(static_cast<uintptr_t>(static_cast<uint32_t>(a)));
        break;
    case kEventReport:
        // Only the button at root id plus kConfirm sends the kept handle.
        if (a == kReportButtonClicked && p == item->id + kConfirm) {
            send(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(item->userPointer)));
            return kHandled;
        }
        break;
    case kEventClosing:
        // The kept handle is dropped on closing.
        item->userPointer = nullptr;
        break;
    default:
        break;
    }
    return DialogItemDefaultWorker(item, event, a, p);
}

} // namespace

// Both screens share robotScreenWorker and differ only by their kind.
int32_t Menu_ShopBody(DialogItem* item, uint32_t event, intptr_t a, intptr_t p)
{
    return robotScreenWorker(kHullShop, item, event, a, p);
}

int32_t Menu_StoreRobotsHouse(DialogItem* item, uint32_t event, intptr_t a, intptr_t p)
{
    return robotScreenWorker(kRobotStore, item, event, a, p);
}

// The confirmations differ only by the request they send.
int32_t Menu_RobotBuyConfirm(DialogItem* item, uint32_t event, intptr_t a, intptr_t p)
{
    return confirmWorker(SendBuyBody, item, event, a, p);
}

int32_t Menu_RobotSellConfirm(DialogItem* item, uint32_t event, intptr_t a, intptr_t p)
{
    return confirmWorker(SendSellRobot, item, event, a, p);
}
