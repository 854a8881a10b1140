/*
 * Runs the robot's cargo dialog, whose state lives in DlgWrk::MenuDataInvCargoMainInstance.
 * Menu_InvCargo handles key presses and the root's drag queries itself and passes opening,
 * refreshing, closing and observer events to the shared inventory steps. Opening finds the named
 * children, hooks the page and drop-all buttons and restores the saved page. Each refresh lays the
 * robot's cargo onto the slot page, pulls back a page that lies past the end, and writes the page
 * count and the load against its limit. Dropping everything goes through a confirm panel that
 * sends one drop request per item.
 */
#include "game/client/Client.h"
#include "game/client/RequestSenders.h"
#include "game/model/Active.h"
#include "game/model/Item.h"
#include "game/client/ObserverDialog.h"
#include "game/model/Robot.h"
#include "game/model/SubjectEvents.h"
#include "game/screens/InventoryQueries.h"
#include "game/screens/InventoryScreen.h"
#include "game/screens/MenuDataInvCargoMain.h"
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

// The robot's cargo ("InvCargo").

using DlgWrk::MenuDataInvCargoMain;

namespace {

constexpr int kCargoParamLoad = 25;
constexpr int kParamLoadLimit = 23;
const engine::Color4F kColorOverload{1.0f, 150.0f / 255.0f, 150.0f / 255.0f, 1.0f};
const engine::Color4F kColorLimit{100.0f / 255.0f, 250.0f / 255.0f, 100.0f / 255.0f, 1.0f};

MenuDataInvCargoMain* openCargo()
{
    MenuDataInvCargoMain* s = DlgWrk::MenuDataInvCargoMainInstance;
    // The instance counts as open only while it has a root, so hooks that fire after closing do
    // nothing.
    return s && s->root ? s : nullptr;
}

DialogText* textOfCargo(DialogItem* item)
{
    return item ? item->AsText() : nullptr;
}

void showWeight(MenuDataInvCargoMain& s, const Active& robot)
{
    DialogText* weight = textOfCargo(s.items.weight);
    if (!weight)
        return;
    // Both values are the robot's modified parameters from a base of 0. The casts below cut off
    // any fraction.
    const double load = robot.ApplyModifiers(kCargoParamLoad, 0.0, 1);
    const double limit = robot.ApplyModifiers(kParamLoadLimit, 0.0, 1);
    weight->ClearText();
    // The overload colour goes only in front of the load. With load 120 and limit 100, "120/" is
    // tinted and "100" is in the limit colour. With load 80, only "100" is tinted.
    if (load >= limit)
        weight->AppendColor(kColorOverload);
    weight->AppendText("%d/", static_cast<int32_t>(load));
    weight->AppendColor(kColorLimit);
    weight->AppendText("%d", static_cast<int32_t>(limit));
}

// The pages the items fill. The page count shown always counts the current
// page, so it cannot tell that page lies past the last item.
int32_t filledPages(Active& robot, InventoryPanel& panel)
{
    const int32_t page = panel.page;
    // The count is taken at page 0 so that it reflects only the items. The page is put back
    // afterwards so the caller's page is unchanged.
    panel.page = 0;
    const int32_t pages = CountSlotPages(robot, panel);
    panel.page = page;
    return pages;
}

// Gone: a robot that is telling its observers of its end, shown as none.
void refreshCargo(MenuDataInvCargoMain& s, const Entity* gone = nullptr)
{
    Active* robot = PlayerRobot();
    // While the robot tells its observers that it is being destroyed, PlayerRobot may still return
    // it, so it is treated as absent.
    if (robot == gone)
        robot = nullptr;
    if (!robot) {
        // With no robot, every slot is emptied. The page and weight texts are left as they were.
        for (DialogItem* slot : s.panel.slots)
            slot->Call(kEventScreenQuery, INV_QUERY_SET_ITEM, 0);
        return;
    }
    if (!s.panel.observerA)
        s.panel.observerA = new ObserverDialog(robot, s.root->id);
    // A page past the last one steps back once and lays the page again.
    for (int pass = 0; pass < 2; ++pass) {
        FillSlotPage(*robot, kPlaceContents, s.panel, *s.manager, ItemIdOf(s.items.prev), ItemIdOf(s.items.next), 0);
        const int32_t pages = filledPages(*robot, s.panel);
        // Example: page index 4 while the items fill 2 pages. The first pass finds 2 < 5 and sets
        // page 1. The second pass lays page 1 and stops. With empty cargo the page drops to 0, and
        // the loop ends after its two passes.
        if (pages >= s.panel.page + 1)
            break;
        s.panel.page = std::max(pages - 1, 0);
    }
    if (DialogText* text = textOfCargo(s.items.pages))
        text->SetText("%d/%d", s.panel.page + 1, CountSlotPages(*robot, s.panel));
    showWeight(s, *robot);
}

// "Next" and "Prev".
void onPageCargo(DialogItem* button, intptr_t)
{
    if (MenuDataInvCargoMain* s = openCargo()) {
        // Any button other than "Next" turns back one page. A turn past the last page is pulled
        // back by the refresh.
        s->panel.Turn(button == s->items.next ? 1 : -1);
        refreshCargo(*s);
    }
}

void onOutAll(DialogItem*, intptr_t)
{
    MenuDataInvCargoMain* s = openCargo();
    Active* robot = PlayerRobot();
    // Nothing opens while the robot is inside something, or when the dialog has no confirm panel.
    if (!s || !robot || robot->IsContained() || !s->items.confirmOutAll)
        return;
    // The panel is raised before it is shown so it appears above the other dialogs.
    s->manager->BringToFront(s->items.confirmOutAll->id);
    s->items.confirmOutAll->Show();
}

void onOutAllOk(DialogItem*, intptr_t)
{
    MenuDataInvCargoMain* s = openCargo();
    if (!s)
        return;
    if (Active* robot = PlayerRobot()) {
        if (const std::vector<uint32_t>* contents = robot->GetContents(kPlaceContents, 0)) {
            // The loop runs over a copy, so changes to the robot's contents while drop requests
            // are sent cannot disturb it.
            const std::vector<uint32_t> items = *contents;
            for (const uint32_t handle : items) {
                // Handle 0 and entities that are not items are skipped. Each item is dropped with
                // its whole stack count.
                const Entity* item = handle != 0 ? GetEntityByHandle(handle) : nullptr;
                if (item && item->IsItem())
                    SendDropItem(handle, static_cast<uint32_t>(item->GetParam(Item::kParamStack)));
            }
        }
    }
    // The panel closes even when there was no robot and nothing was sent.
    if (s->items.confirmOutAll)
        s->items.confirmOutAll->Hide();
}

void onOutAllCancel(DialogItem*, intptr_t)
{
    MenuDataInvCargoMain* s = openCargo();
    if (s && s->items.confirmOutAll)
        s->items.confirmOutAll->Hide();
}

void openedCargoScreen(DialogItem* root, MenuDataInvCargoMain& s)
{
    OpenInventoryState(s, root);
    auto& items = s.items;
    // Reset first, so any child missing from the layout stays null rather than keeping a pointer
    // from an earlier opening.
    items = {};
    items.mainPanel = FindNamedChild(root, "MainPanel");
    items.toolTips = FindNamedChild(items.mainPanel, "ToolTips");
    items.next = FindNamedChild(items.mainPanel, "Next");
    items.prev = FindNamedChild(items.mainPanel, "Prev");
    items.outAll = FindNamedChild(items.mainPanel, "OutAll");
    items.confirmOutAll = FindNamedChild(items.mainPanel, "ConfirmOutAll");
    items.ok = FindNamedChild(items.confirmOutAll, "Ok");
    items.cancel = FindNamedChild(items.confirmOutAll, "Cancel");
    items.rootCargo = FindNamedChild(items.mainPanel, "RootCargo");
    items.weight = FindNamedChild(items.mainPanel, "Weight");
    items.pages = FindNamedChild(items.mainPanel, "Pages");
    // The confirm panel starts hidden and appears only through "OutAll".
    if (items.confirmOutAll)
        items.confirmOutAll->Hide();
    HookClick(items.next, onPageCargo);
    HookClick(items.prev, onPageCargo);
    HookClick(items.outAll, onOutAll);
    HookClick(items.ok, onOutAllOk);
    HookClick(items.cancel, onOutAllCancel);
    // A negative saved page starts at page 0.
    s.panel.page = std::max(s.data.savedPage, 0);
    BindInventoryPanel(s, items.rootCargo,
                       {"InvInst", "InvCargo", "InvContainer", "LocShop", "LocStoreHouse", "LocRobotStoreHouse"});
    s.manager->PlaySound(kDialogSoundOpen);
    if (Entity* hero = GlobalClient ? GlobalClient->interface.GetHero() : nullptr)
        s.panel.observerB = new ObserverDialog(hero, root->id);
    SetGameButtonChecked("OpenInvCrg", true);
    // The first fill runs only after the panel is bound and the robot and hero are observed.
    refreshCargo(s);
}

void closingCargo(MenuDataInvCargoMain& s)
{
    // The page is saved before the shared state is closed, so the next opening returns to it.
    s.data.savedPage = s.panel.page;
    s.manager->PlaySound(kDialogSoundClose);
    // Both observers go: the robot's and the hero's.
    CloseInventoryState(s);
    SetGameButtonChecked("OpenInvCrg", false);
    // Cleared so no hook or refresh reaches items of the closed dialog.
    s.items = {};
}

void observedCargo(MenuDataInvCargoMain& s, intptr_t event, intptr_t p)
{
    const auto* record = reinterpret_cast<const ObserverRecord*>(p);
    switch (event) {
    case kSubjectDestroyed:
        // A refresh happens only when the destroyed subject's observer belonged to this panel and
        // a view is active. The dying entity is passed so it is shown as none.
        if (record && s.panel.ForgetObserver(record->observer) && GlobalClient
            && GlobalClient->interface.viewMode != Interface::kViewNone)
            refreshCargo(s, reinterpret_cast<const Entity*>(record->a));
        break;
    case kEntityChanged:
    case kActiveContentLeft:
    case kActiveContentEntered:
        // Content changes only mark the screen dirty instead of rebuilding it at once.
        s.dirty = true;
        break;
    default:
        break;
    }
}

// The root's own answers to the drag queries, when the pointer is over the
// dialog but not over a slot.
int32_t queryCargo(DialogItem* root, MenuDataInvCargoMain& s, intptr_t code, intptr_t p)
{
    switch (code) {
    case INV_QUERY_ACCEPTS_SOURCE: {
        const auto* drop = reinterpret_cast<const DropQuery*>(p);
        if (!drop)
            return 0;
        // Drags that start inside this same dialog are refused. A drag from another dialog is
        // accepted.
        return root->manager->GetRootId(drop->sourceId) != root->manager->GetRootId(drop->targetId) ? 1 : 0;
    }
    case INV_QUERY_SOURCE_PLACE:
    case INV_QUERY_TARGET_PLACE: {
        auto* place = reinterpret_cast<DropPlace*>(p);
        Active* robot = PlayerRobot();
        // Without a robot, or before the robot is observed, the background is no drop place.
        if (!place || !robot || !s.panel.observerA)
            return 0;
        place->container = robot->GetHandle();
        place->placeKind = kPlaceContents;
        // -1 names no particular slot: the item goes anywhere in the robot's contents.
        place->slotIndex = -1;
        return 1;
    }
    default:
        // Every other query gets the general inventory answer.
        return Menu_Inventory(root, kEventScreenQuery, code, p);
    }
}

} // namespace

int32_t Menu_InvCargo(DialogItem* item, uint32_t event, intptr_t a, intptr_t p)
{
    MenuDataInvCargoMain* s = DlgWrk::MenuDataInvCargoMainInstance;
    // Without the instance, the item behaves as a plain dialog item.
    if (!s)
        return DialogItemDefaultWorker(item, event, a, p);
    switch (event) {
    case kEventKeyDown:
        PassKeyToGame(*item->manager, a);
        return kHandled;
    case kEventScreenQuery:
        // Queries from the slots or other children fall through to the shared inventory handling.
        if (s->root == item)
            return queryCargo(item, *s, a, p);
        break;
    default:
        break;
    }
    // Built once: the open, refresh, close and observer steps that the shared inventory code calls
    // for this screen.
    static constexpr InventoryScreenSteps<MenuDataInvCargoMain> kSteps{
        openedCargoScreen, [](MenuDataInvCargoMain& cargo) { refreshCargo(cargo); }, closingCargo, observedCargo};
    return InventoryScreenEvent(kSteps, *s, item, event, a, p);
}
