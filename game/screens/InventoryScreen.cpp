/*
 * Drives the inventory screens' dragging, quick use and drop marking, and holds helpers the
 * screens share. A screen state binds an InventoryPanel into its root's userPointer, and
 * Menu_Inventory then routes slot presses, ticks and screen queries through that panel. A left
 * press hands the slot's item to the root's drag image; the drag image reports start and end back
 * to the root, which sends mark and clear queries to every open dialog on the drop list and from
 * there to their slots. A right press uses the item, installs it, or takes it into the robot.
 */
#include "game/screens/InventoryScreen.h"
#include "game/screens/ScreenLinks.h"

#include "game/client/Client.h"
#include "game/client/RequestSenders.h"
#include "game/model/Active.h"
#include "game/model/Item.h"
#include "game/model/ItemPlace.h"
#include "game/model/ItemPrototype.h"
#include "game/model/Robot.h"
#include "game/screens/FindDescendant.h"
#include "game/screens/InventoryPanel.h"
#include "game/screens/InventoryQueries.h"
#include "game/screens/InventoryScreenState.h"
#include "game/screens/MenuDataGameMain.h"
#include "game/screens/ScreenWorkers.h"
#include "game/screens/SlotPages.h"
#include "game/ui/DialogButton.h"
#include "game/ui/DialogItem.h"
#include "game/ui/DialogManager.h"
#include "game/client/Interface.h"
#include "game/world/WorldManager.h"

#include <cstdint>
#include <vector>

namespace {

// The local id of the drag image in every dialog with slots.
constexpr int32_t kDragImage = 1;
// Items of these types are used again while the right button stays down.
constexpr int32_t kAutoUseTypes[] = {11, 12};
// Items of these types are used once per right press, without repeating.
constexpr int32_t kUseTypes[] = {16, 17, 22, 24, 25};
// While the right button stays held, a use repeats only after more than this many milliseconds.
constexpr int32_t kAutoUseMs = 500;

int32_t clientTimeInventory()
{
    return GlobalClient ? GlobalClient->gameClock : 0;
}

InventoryPanel* panelOfInventory(DialogItem* root)
{
    return static_cast<InventoryPanel*>(root->userPointer);
}

bool among(int32_t value, std::initializer_list<int32_t> values)
{
    for (const int32_t v : values) {
        if (v == value)
            return true;
    }
    return false;
}

int32_t itemTypeInventory(const Entity& item)
{
    const auto* prototype = dynamic_cast<const ItemPrototype*>(item.GetPrototype());
    return prototype ? prototype->GetItemKind() : 0;
}

// The slot's item when the child is a slot holding a live one.
Entity* slotItemInventory(DialogItem* child)
{
    if (!child || child->Call(kEventScreenQuery, INV_QUERY_IS_SLOT) != 1)
        return nullptr;
    const auto handle = static_cast<uint32_t>(child->Call(kEventScreenQuery, INV_QUERY_DRAGGABLE_ITEM));
    return handle != 0 ? GetEntityByHandle(handle) : nullptr;
}

// Only a live slot with a draggable item starts a drag. The source id is stored first, the drag
// image takes the item's look, and then the slot is emptied so the item appears lifted; a drag
// that ends without a drop restores it from the drag image.
void startDragInventory(DialogItem* root, InventoryPanel& panel, int32_t childId)
{
    DialogManager& manager = *root->manager;
    DialogItem* child = FindLiveItem(manager, childId);
    if (!child || child->Call(kEventScreenQuery, INV_QUERY_IS_SLOT) != 1
        || child->Call(kEventScreenQuery, INV_QUERY_DRAGGABLE_ITEM) == 0)
        return;
    const int32_t dragImage = root->id + kDragImage;
    panel.dragSource = childId;
    manager.CallItem(dragImage, kEventScreenQuery, INV_QUERY_START_DRAG, childId);
    child->Call(kEventScreenQuery, INV_QUERY_SET_ITEM, 0);
    manager.BringToFront(dragImage);
}

// The branch depends on where the item lies. In the player's robot, auto-use types are used and
// armed to repeat, plain use types are used once, and other items are installed when the slot
// reported its place and the matching dialog is open. Outside the robot, an item is taken into the
// robot only if it sits in the attached container's contents and no shop is open.
void quickAction(DialogItem* root, int32_t childId)
{
    if (!GlobalClient)
        return;
    DialogManager& manager = *root->manager;
    Interface& gameInterface = GlobalClient->interface;
    DialogItem* child = FindLiveItem(manager, childId);
    Entity* item = slotItemInventory(child);
    if (!item || !item->IsItem())
        return;
    // slotIndex starts at -1, so a slot that does not answer the query leaves the install branch
    // off.
    DropPlace place{0, 0, -1, item->GetHandle()};
    const int32_t answered = child->Call(kEventScreenQuery, INV_QUERY_SOURCE_PLACE, reinterpret_cast<intptr_t>(&place));
    Entity* robot = gameInterface.GetRobot();
    const uint32_t holder = static_cast<const Active*>(item)->GetPlace().container;
    if (robot && robot->IsRobot() && holder == robot->GetHandle()) {
        const int32_t type = itemTypeInventory(*item);
        if (among(type, {kAutoUseTypes[0], kAutoUseTypes[1]})) {
            if (InventoryPanel* panel = panelOfInventory(root)) {
                panel->autoUseItem = item->GetHandle();
                panel->autoUseTime = clientTimeInventory();
            }
            SendUseItem(item->GetHandle());
        } else if (among(type, {kUseTypes[0], kUseTypes[1], kUseTypes[2], kUseTypes[3], kUseTypes[4]})) {
            SendUseItem(item->GetHandle());
        } else if (answered == 1 && place.slotIndex != -1) {
            auto* own = static_cast<Robot*>(robot);
            if (place.placeKind == kPlaceContents && manager.IsOpen("InvInst"))
                own->RequestInstallItem(static_cast<Item*>(item), 0, place.slotIndex);
            else if (place.placeKind == Robot::kPlaceSlots && manager.IsOpen("InvCargo"))
                own->RequestInstallItem(static_cast<Item*>(item), 1, place.slotIndex);
        }
        return;
    }
    Container& container = gameInterface.GetContainer();
    if (container.GetState() != Container::kAttached || holder != container.GetAttachedHandle()
        || manager.IsOpen("LocShop"))
        return;
    Entity* opened = GetEntityByHandle(holder);
    if (!opened || !opened->IsA(Kind::kActive))
        return;
    const std::vector<uint32_t>* contents = static_cast<Active*>(opened)->GetContents(kPlaceContents, 0);
    if (!contents)
        return;
    // Finds the item's index in the container's contents by linear search; an item that is not
    // listed is left alone.
    for (size_t position = 0; position < contents->size(); ++position) {
        if ((*contents)[position] == item->GetHandle()) {
            TakeIntoRobot(*item, static_cast<int32_t>(position), holder);
            return;
        }
    }
}

// Runs on every tick. When rightDownTime is 0 the repeat is cancelled; otherwise the item is used
// again once more than kAutoUseMs has passed. For example, if it was armed at 1000, the next use
// is at the first tick after 1500, which re-arms it. An item that has vanished stops the repeat.
void autoUse(DialogItem* root)
{
    InventoryPanel* panel = panelOfInventory(root);
    if (!panel)
        return;
    if (root->manager->rightDownTime == 0)
        panel->autoUseItem = 0;
    if (panel->autoUseItem == 0 || clientTimeInventory() - panel->autoUseTime <= kAutoUseMs)
        return;
    Entity* item = GetEntityByHandle(panel->autoUseItem);
    if (!item || !item->IsItem()) {
        panel->autoUseItem = 0;
        return;
    }
    SendUseItem(panel->autoUseItem);
    panel->autoUseTime = clientTimeInventory();
}

// Sends the query to every root of the drop list that is still open.
void toDropList(DialogManager& manager, const InventoryPanel& panel, intptr_t code, intptr_t p)
{
    // The loop walks a copy, so a query that changes the panel's list cannot disturb it.
    const std::vector<int32_t> roots = panel.dropList;
    for (const int32_t id : roots) {
        if (DialogItem* other = FindLiveItem(manager, id))
            other->Call(kEventScreenQuery, code, p);
    }
}

void toSlots(const InventoryPanel& panel, intptr_t code, intptr_t p)
{
    const std::vector<DialogItem*> slots = panel.slots;
    for (DialogItem* slot : slots) {
        if (slot->IsLive())
            slot->Call(kEventScreenQuery, code, p);
    }
}

// DRAG_ENDED with p 0 means the drop did not happen, so the source slot gets the drag image's item
// back. Every ended drag then sends DRAG_FINISHED to this root, which clears the marks on each
// drop-list root. DRAG_STARTED asks each drop-list root to mark its slots, and each root passes
// MARK and UNMARK on to its own slots.
int32_t queryInventory(DialogItem* root, InventoryPanel& panel, intptr_t code, intptr_t p)
{
    DialogManager& manager = *root->manager;
    switch (code) {
    case INV_QUERY_DRAG_ENDED:
        if (p == 0) {
            const DialogItem* dragImage = FindLiveItem(manager, root->id + kDragImage);
            const auto* drag = dragImage ? static_cast<const DragItemData*>(dragImage->userPointer) : nullptr;
            if (DialogItem* source = FindLiveItem(manager, panel.dragSource))
                source->Call(kEventScreenQuery, INV_QUERY_SET_ITEM, drag ? static_cast<intptr_t>(drag->item) : 0);
        }
        root->Call(kEventScreenQuery, INV_QUERY_DRAG_FINISHED, 0);
        return 1;
    case INV_QUERY_DRAG_STARTED:
        toDropList(manager, panel, INV_QUERY_MARK_SLOTS, p);
        return 1;
    case INV_QUERY_MARK_SLOTS:
        toSlots(panel, INV_QUERY_MARK, p);
        return 1;
    case INV_QUERY_DRAG_FINISHED:
        toDropList(manager, panel, INV_QUERY_CLEAR_MARKS, 0);
        return 1;
    case INV_QUERY_CLEAR_MARKS:
        toSlots(panel, INV_QUERY_UNMARK, 0);
        return 1;
    default:
        return DialogItemDefaultWorker(root, kEventScreenQuery, code, p);
    }
}

} // namespace

// Id 0 is never looked up, and an item that is found but no longer live counts as absent.
DialogItem* FindLiveItem(DialogManager& manager, int32_t id)
{
    DialogItem* item = id != 0 ? manager.FindItem(id) : nullptr;
    return item && item->IsLive() ? item : nullptr;
}

// Rebuilds the list in the order of the names given, keeping only live top-level roots; unknown
// names are skipped.
void CollectDropList(DialogManager& manager, InventoryPanel& panel, std::initializer_list<const char*> dialogs)
{
    panel.dropList.clear();
    for (const char* name : dialogs) {
        // A dialog counts as open from its opening on, before the manager
        // records it: its root stands at the declared id.
        const DialogInfo* info = manager.GetDialogInfo(name);
        const DialogItem* root = info ? FindLiveItem(manager, info->id) : nullptr;
        if (root && root->parentId == 0)
            panel.dropList.push_back(root->id);
    }
}

void CollectSlots(DialogManager& manager, DialogItem* slotsParent, InventoryPanel& panel)
{
    panel.slots.clear();
    if (slotsParent)
        manager.GetChildren(slotsParent->id, panel.slots);
}

// Releases the observers of any earlier opening before Reset forgets them; the data's Init does
// its lookup only the first time.
void OpenInventoryState(DlgWrk::InventoryScreenState& s, DialogItem* root)
{
    s.manager = root->manager;
    s.root = root;
    s.dirty = false;
    s.data.Init(*s.manager);
    s.panel.Release();
    s.panel.Reset();
}

// Needs s.root and s.manager from OpenInventoryState first. Storing the panel in userPointer is
// what makes Menu_Inventory act for this root.
void BindInventoryPanel(DlgWrk::InventoryScreenState& s, DialogItem* slotsParent,
                        std::initializer_list<const char*> dropDialogs)
{
    s.root->userPointer = &s.panel;
    CollectDropList(*s.manager, s.panel, dropDialogs);
    CollectSlots(*s.manager, slotsParent, s.panel);
}

void CloseInventoryState(DlgWrk::InventoryScreenState& s)
{
    s.panel.Release();
    s.root->userPointer = nullptr;
    s.root = nullptr;
}

// The flag records whether this screen opened the cargo dialog, so CloseCargoBeside closes it only
// in that case.
void OpenCargoBeside(DialogManager& manager, bool& opened)
{
    if (!manager.IsOpen("InvCargo")) {
        manager.OpenDialog("InvCargo");
        opened = true;
    }
}

void CloseCargoBeside(DialogManager& manager, bool& opened)
{
    if (opened)
        manager.CloseDialog("InvCargo");
    opened = false;
}

int32_t ReportToToolTips(DialogItem* toolTips, intptr_t code, intptr_t childId)
{
    if (!toolTips || !toolTips->worker)
        return kNotHandled;
    return toolTips->worker(toolTips, kEventReport, code, childId);
}

int32_t ItemIdOf(const DialogItem* item)
{
    return item ? item->id : 0;
}

// Turns a global id into the offset from the root: root 1000 and id 1005 give 5. The result is 0
// for the root itself, for lower ids, for offsets beyond int32 and for ids under another root.
int32_t LocalIdOf(const DialogItem& root, intptr_t id)
{
    const int64_t local = static_cast<int64_t>(id) - root.id;
    if (local <= 0 || local > INT32_MAX || root.manager->GetRootId(static_cast<int32_t>(id)) != root.id)
        return 0;
    return static_cast<int32_t>(local);
}

void HookClick(DialogItem* button, DialogHook callback)
{
    if (button)
        button->SetHook(DialogButton::kHookClicked, callback);
}

void PassKeyToGame(DialogManager& manager, intptr_t key)
{
    PassKeyToGame(manager, key, 0);
}

void SetGameButtonChecked(const char* name, bool checked)
{
    const DlgWrk::MenuDataGameMain* game = DlgWrk::MenuDataGameMainInstance;
    DialogItem* button = game && game->gameDialog ? game->gameDialog->FindChild(name) : nullptr;
    DialogButton* check = button ? button->AsButton() : nullptr;
    if (!check)
        return;
    if (checked)
        check->SetChecked();
    else
        check->ClearChecked();
}

Robot* PlayerRobot()
{
    Entity* robot = GlobalClient ? GlobalClient->interface.GetRobot() : nullptr;
    return robot && robot->IsRobot() ? static_cast<Robot*>(robot) : nullptr;
}

// Sends the whole stack to the robot's contents. The target is the first robot slot whose item can
// merge with it, or otherwise any slot. Nothing is sent without a robot or for an entity that is
// not an item.
void TakeIntoRobot(const Entity& item, int32_t position, uint32_t containerHandle)
{
    Active* robot = PlayerRobot();
    if (!robot || !item.IsItem())
        return;
    const ItemPlace source{kPlaceContents, position, 0, containerHandle};
    ItemPlace target{kPlaceContents, ItemPlace::kAnySlot, 0, robot->GetHandle()};
    if (const std::vector<uint32_t>* contents = robot->GetContents(kPlaceContents, 0)) {
        for (size_t index = 0; index < contents->size(); ++index) {
            const Entity* own = (*contents)[index] != 0 ? GetEntityByHandle((*contents)[index]) : nullptr;
            if (own && own->IsItem() && static_cast<const Item*>(own)->CanMergeWith(static_cast<const Item&>(item))) {
                target.slot = static_cast<int32_t>(index);
                break;
            }
        }
    }
    const auto amount = static_cast<uint32_t>(item.GetParam(Item::kParamStack));
    SendReplaceItem(item.GetHandle(), amount, source, target);
}

// Without a bound panel, every event goes to the default worker. Left and right presses cancel any
// auto-use before they start a drag or a quick action, and they are consumed; ticks run the
// auto-use, and queries go to queryInventory.
int32_t Menu_Inventory(DialogItem* item, uint32_t event, intptr_t a, intptr_t p)
{
    InventoryPanel* panel = panelOfInventory(item);
    if (!panel)
        return DialogItemDefaultWorker(item, event, a, p);
    switch (event) {
    case kEventReport:
        if (a == kEventLeftDown) {
            panel->autoUseItem = 0;
            startDragInventory(item, *panel, static_cast<int32_t>(p));
            return kHandled;
        }
        if (a == kEventRightDown) {
            panel->autoUseItem = 0;
            quickAction(item, static_cast<int32_t>(p));
            return kHandled;
        }
        break;
    case kEventTick:
        autoUse(item);
        break;
    case kEventScreenQuery:
        return queryInventory(item, *panel, a, p);
    default:
        break;
    }
    return DialogItemDefaultWorker(item, event, a, p);
}
