/*
 * Two menus. Menu_TeleportBeforeLocation lists teleport destinations. It keeps a DestinationState
 * in the root's user pointer, asks the server with SendGetTeleportLocations, and takes each answer
 * as a kQueryDestination screen query that adds a list row. Selecting a row shows its prices, and
 * Ok sends the teleport. Menu_Teleportation is the loading screen between worlds. On open it
 * queues teardown and reload steps in one program-wide LoadingRun; each tick runs at most one
 * paced step. Once the queue is empty, the world is ready and the earliest enter time has passed,
 * it sends the game enter once; the client's confirmation swaps menus through command text.
 */
#include "game/screens/TeleportScreens.h"

#include "engine/base/AsyncTaskPool.h"
#include "game/screens/LoadingSplash.h"
#include "game/base/RandomRange.h"
#include "game/client/ChatMessages.h"
#include "game/client/Client.h"
#include "game/ui/CommandBuffer.h"
#include "game/client/RequestSenders.h"
#include "game/model/Entity.h"
#include "game/model/Hero.h"
#include "game/client/ObserverClientDialog.h"
#include "game/model/SubjectEvents.h"
#include "game/screens/FindDescendant.h"
#include "game/screens/InventoryScreen.h"
#include "game/screens/LocationScreen.h"
#include "game/screens/ScreenWorkers.h"
#include "game/ui/DialogButton.h"
#include "game/ui/DialogEvents.h"
#include "game/ui/DialogItem.h"
#include "game/ui/DialogList.h"
#include "game/ui/DialogManager.h"
#include "game/ui/DialogText.h"
#include "game/ui/DialogToolTips.h"
#include "game/client/Interface.h"
#include "game/render3d/MaterialTable.h"
#include "game/render3d/ModelRegistry.h"
#include "game/render3d/ParticleEmitter.h"
#include "game/render3d/ToolkitTextures.h"
#include "game/world/UpdatePacer.h"
#include "game/world/WorldManager.h"

#include <cstring>
#include <deque>
#include <functional>
#include <vector>

namespace {


// ---- The destination list ----

// The handler of "tel to locs " hands each destination over with this.
constexpr intptr_t kQueryDestination = 21;

const char* const kWarningFormat = "\\c<245 100 100>%d\\b";

// Lives from kEventOpened to kEventClosing. Each widget pointer is null when the dialog lacks that
// named child, and every use checks for this.
struct DestinationState {
    // The teleport entity the list is for; 0 from the Location screen.
    uint32_t teleport = 0;
    // A row's value is an index into this vector, so rows and vector are cleared and filled
    // together.
    std::vector<TeleportDestination> destinations;
    DialogList* list = nullptr;
    DialogButton* ok = nullptr;
    DialogText* needMoney = nullptr;
    DialogText* needMoney1 = nullptr;
    DialogText* needMoneyText = nullptr;
    DialogText* needMoneyText1 = nullptr;
    DialogToolTips* toolTips = nullptr;
};

DestinationState* destinationsOf(DialogItem* root)
{
    return static_cast<DestinationState*>(root->userPointer);
}

DialogText* findTextTeleport(DialogItem* root, const char* name)
{
    DialogItem* item = FindDescendant(*root, name);
    return item ? item->AsText() : nullptr;
}

void hidePrices(DestinationState& s)
{
    SetItemVisible(s.needMoneyText, false);
    SetItemVisible(s.needMoneyText1, false);
    // Prices are also emptied and relaid out, so a hidden price never keeps an old amount.
    for (DialogText* price : {s.needMoney, s.needMoney1}) {
        if (!price)
            continue;
        price->ClearText();
        price->Relayout();
        SetItemVisible(price, false);
    }
}

// The price, in the warning colour when the hero has less money.
void showPriceTeleport(DialogText* price, DialogText* label, int32_t amount, int32_t money)
{
    if (price) {
        // For example, a price of 500 against money of 300 uses the warning format; a price equal
        // to the money shows plainly.
        price->SetText(amount > money ? kWarningFormat : "%d", amount);
        price->Relayout();
        SetItemVisible(price, true);
    }
    SetItemVisible(label, true);
}

const TeleportDestination* selectedDestination(const DestinationState& s)
{
    const int32_t row = s.list ? s.list->GetSelected() : -1;
    // A missing list gives row -1, so the list is never dereferenced when it is null.
    if (row < 0 || row >= s.list->GetRowCount())
        return nullptr;
    const int32_t index = s.list->rows[static_cast<size_t>(row)].value;
    // An index outside the vector gives null, just as no selection does.
    if (index < 0 || static_cast<size_t>(index) >= s.destinations.size())
        return nullptr;
    return &s.destinations[static_cast<size_t>(index)];
}

void showSelectedPrices(DestinationState& s)
{
    // Prices hide first, so a row without a price, or no selection, leaves both hidden.
    hidePrices(s);
    const TeleportDestination* destination = selectedDestination(s);
    if (!destination)
        return;
    const Entity* hero = GlobalClient ? GlobalClient->interface.GetHero() : nullptr;
    const int32_t money = hero ? Entity::ParamToInt(hero->GetParam(Hero::kMoney)) : 0;
    const int32_t secondMoney = hero ? Entity::ParamToInt(hero->GetParam(Hero::kSecondMoney)) : 0;
    // Each price is compared with its own currency; a price of 0 leaves that currency hidden.
    if (destination->price > 0)
        showPriceTeleport(s.needMoney, s.needMoneyText, destination->price, money);
    if (destination->secondPrice >= 1)
        showPriceTeleport(s.needMoney1, s.needMoneyText1, destination->secondPrice, secondMoney);
}

void askDestinations(DestinationState& s)
{
    s.destinations.clear();
    if (s.list) {
        s.list->Clear();
        s.list->Relayout();
    }
    // Answers arrive later, one per kQueryDestination query.
    SendGetTeleportLocations(s.teleport);
}

void addDestination(DestinationState& s, const TeleportDestination& destination)
{
    s.destinations.push_back(destination);
    if (!s.list)
        return;
    const int32_t index = static_cast<int32_t>(s.destinations.size() - 1);
    // Only destinations with a negative id can be sent by goToSelected; the same test is passed as
    // the row's third argument.
    s.list->AddRow(destination.name, index, destination.destinationId < 0);
    s.list->Relayout();
}

void openDestinations(DialogItem* root, uint32_t teleport)
{
    // State left from an earlier open is deleted before the new one is built.
    delete destinationsOf(root);
    auto* s = new DestinationState;
    root->userPointer = s;
    s->teleport = teleport;
    s->list = dynamic_cast<DialogList*>(FindDescendant(*root, "List"));
    DialogItem* ok = FindDescendant(*root, "Ok");
    s->ok = ok ? ok->AsButton() : nullptr;
    s->needMoney = findTextTeleport(root, "NeedMoney");
    s->needMoney1 = findTextTeleport(root, "NeedMoney1");
    s->needMoneyText = findTextTeleport(root, "NeedMoneyText");
    s->needMoneyText1 = findTextTeleport(root, "NeedMoneyText1");
    DialogItem* tips = FindDescendant(*root, "ToolTips");
    s->toolTips = tips ? tips->AsToolTips() : nullptr;

    DialogManager& manager = *root->manager;
    if (manager.IsOpen("InvInst"))
        manager.CloseDialog("InvInst");
    hidePrices(*s);
    // A teleport of 0 means the Location screen opened the list; its Teleport service button is
    // checked here and unchecked in closeDestinations.
    if (teleport == 0)
        SetServiceButtonChecked(manager, "Teleport", true);
    askDestinations(*s);
}

void closeDestinations(DialogItem* root)
{
    DestinationState* s = destinationsOf(root);
    if (s && s->teleport == 0)
        SetServiceButtonChecked(*root->manager, "Teleport", false);
    delete s;
    root->userPointer = nullptr;
}

void goToSelected(const DestinationState& s)
{
    const TeleportDestination* destination = selectedDestination(s);
    if (destination && destination->destinationId < 0)
        SendTeleportToLocation(static_cast<uint32_t>(destination->destinationId), s.teleport);
}

int32_t destinationReport(DestinationState& s, intptr_t code, intptr_t id)
{
    switch (code) {
    case kReportRowClicked:
        if (s.list && id == s.list->id)
            showSelectedPrices(s);
        return kHandled;
    case kEventLeftUp:
        if (s.ok && id == s.ok->id)
            goToSelected(s);
        // A click on Ok still returns kNotHandled, so the default worker sees the click too.
        break;
    case kEventPointerEntered:
    case kEventPointerLeft:
        return ReportToToolTips(s.toolTips, code, id);
    default:
        break;
    }
    return kNotHandled;
}

// ---- The loading screen ----

constexpr uint32_t kStepsPerSecond = 10;
// The server wants the client to take at least this long, and a little
// more drawn at random.
constexpr int32_t kLeastLoadingMs = 3858;
// For example, a draw of 16384 adds 16384 × 267 / 32767 = 133 ms to the 3858 ms minimum; a draw of
// 32767 adds the full 267.
constexpr int32_t kRandomLoadingMs = 267;
// Draws up to this bound keep drawn × 267 within int32.
constexpr int32_t kRandomDrawMaximum = 32767;

// One loading screen runs at a time: its queue and flags are the program's.
struct LoadingRun {
    // Run front to back, one step per pacer tick.
    std::deque<std::function<void()>> steps;
    UpdatePacer pacer;
    // Set after SendGameEnter, so the game enter is sent once per open and later ticks do nothing.
    bool entered = false;
    int32_t gameEnterTime = 0;
};

LoadingRun& loadingRun()
{
    // A single static run, so opening a second loading screen resets the first one's queue.
    static LoadingRun run;
    return run;
}

int32_t clientTimeTeleport()
{
    return GlobalClient ? GlobalClient->GetClientTime() : 0;
}

void stopPoolQueue(engine::AsyncTaskPool::TaskType type)
{
    engine::AsyncTaskPool::getInstance()->stopTasks(type);
}

void forgetResourceImages()
{
    if (Client* client = GlobalClient) {
        client->resourceRegistry.ResetHandles();
        client->dialogManager.GetShaders().ResetHandles();
        client->worldManager.GetNations().FreeImages();
    }
}

void loadNextWorld()
{
    Client* client = GlobalClient;
    if (!client)
        return;
    const Interface& view = client->interface;
    // The start point holds the two floats as the server sent them.
    float start[2] = {};
    // The start point's raw bytes are copied as two floats, and the height is 0.
    std::memcpy(start, view.startPoint, sizeof start);
    client->worldManager.LoadWorld(view.worldName, engine::Vec3(start[0], start[1], 0.0f));
}

void openLoading(DialogItem* root)
{
    // Reports client changes to this menu's id; Menu_Teleportation waits through it for
    // kClientMessageProcessed.
    if (GlobalClient)
        new ObserverClientDialog(GlobalClient, root->id);
    GetLoadingSplash()->HoldFrameInterval();

    LoadingRun& run = loadingRun();
    run.entered = false;
    // A fresh pacer and a cleared enter flag make a reopened screen start over.
    run.pacer = UpdatePacer();
    const int32_t drawn = RandomDraw();
    run.gameEnterTime = clientTimeTeleport() + kLeastLoadingMs + drawn * kRandomLoadingMs / kRandomDrawMaximum;

    using Pool = engine::AsyncTaskPool;
    // The pool queues are stopped before models, particles, materials and textures are freed.
    // Handles are forgotten after that, and the new world loads last, after every free.
    run.steps.clear();
    run.steps.push_back([] { stopPoolQueue(Pool::TASK_IO); });
    run.steps.push_back([] { stopPoolQueue(Pool::TASK_OTHER); });
    run.steps.push_back([] { stopPoolQueue(Pool::TASK_NETWORK); });
    run.steps.push_back(ModelsFreeAll);
    run.steps.push_back(ParticlesClearAll);
    run.steps.push_back(MaterialsClearTextureMarks);
    run.steps.push_back(TexturesFreeAll);
    run.steps.push_back(forgetResourceImages);
    run.steps.push_back(loadNextWorld);
}

void tickLoading()
{
    LoadingRun& run = loadingRun();
    if (run.entered)
        return;
    const int32_t now = clientTimeTeleport();
    if (!run.steps.empty()) {
        // At ten steps a second, the nine queued steps take about a second of ticks.
        if (UpdatePacerTick(run.pacer, kStepsPerSecond, static_cast<uint32_t>(now))) {
            std::function<void()> step = std::move(run.steps.front());
            run.steps.pop_front();
            step();
        }
        return;
    }
    // Both conditions must hold: a world loaded early still waits for gameEnterTime, and a late
    // world waits for IsWorldReady.
    if (IsWorldReady() && now > run.gameEnterTime) {
        SendGameEnter();
        run.entered = true;
    }
}

} // namespace

size_t TeleportLoadingStepsLeft()
{
    return loadingRun().steps.size();
}

int32_t TeleportGameEnterTime()
{
    return loadingRun().gameEnterTime;
}

int32_t Menu_TeleportBeforeLocation(DialogItem* item, uint32_t event, intptr_t a, intptr_t p)
{
    DestinationState* s = destinationsOf(item);
    switch (event) {
    case kEventOpened:
        // a carries the teleport entity's handle; 0 means the Location screen.
        openDestinations(item, static_cast<uint32_t>(a));
        break;
    case kEventRefresh:
        if (s)
            askDestinations(*s);
        return kHandled;
    case kEventClosing:
        closeDestinations(item);
        break;
    case kEventScreenQuery:
        // Destination queries with a null pointer, or before the state exists, fall through to the
        // default worker.
        if (a == kQueryDestination && s && p) {
            addDestination(*s, *reinterpret_cast<const TeleportDestination*>(p));
            return 1;
        }
        break;
    case kEventReport:
        if (s) {
            const int32_t answer = destinationReport(*s, a, p);
            if (answer != kNotHandled)
                return answer;
        }
        break;
    case kEventKeyDown:
        // Every key except Escape goes to the game and is consumed; Escape falls through to the
        // default worker.
        if (a != kDialogKeyEscape) {
            PassKeyToGame(*item->manager, a);
            return kHandled;
        }
        break;
    default:
        break;
    }
    return DialogItemDefaultWorker(item, event, a, p);
}

int32_t Menu_Teleportation(DialogItem* item, uint32_t event, intptr_t a, intptr_t p)
{
    switch (event) {
    case kEventOpened:
        openLoading(item);
        break;
    case kEventTick:
        tickLoading();
        break;
    case kEventObservedChange:
        // The server confirmed the game enter; the next frame swaps the screens.
        if (a == kClientMessageProcessed)
            AddCommandText("delete_menu Teleportation; create_menu Game;");
        // Observed changes are consumed whatever their message.
        return kHandled;
    case kEventClosing:
        // Releases the frame-interval hold taken in openLoading.
        ReleaseLoadingSplashHold();
        break;
    default:
        break;
    }
    return DialogItemDefaultWorker(item, event, a, p);
}
