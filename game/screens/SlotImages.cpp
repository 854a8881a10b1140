/*
 * Item-slot and robot-slot image workers for the inventory, shop, storehouse and trade screens.
 * Image_SlotItem keeps a SlotItemData in the slot's user pointer from open to close. It answers
 * the screens' drag-and-drop queries from that data, and redraws the icon, stack amount and
 * cannot-equip sign whenever the shown item changes. SetSlotDataItem ties the data to an item by
 * creating an ObserverDialog that reports to the slot's id, so the item's destruction, stack
 * changes and moves come back as kEventObservedChange. Image_SlotRobot keeps only a bare robot
 * handle in its user pointer; it draws that handle's icon and answers robot tooltip queries.
 */
#include "game/client/Client.h"
#include "game/model/Item.h"
#include "game/client/ObserverDialog.h"
#include "game/model/Robot.h"
#include "game/model/SubjectEvents.h"
#include "game/screens/InventoryQueries.h"
#include "game/screens/ScreenWorkers.h"
#include "game/screens/SlotItemData.h"
#include "game/screens/SlotPages.h"
#include "game/ui/DialogImage.h"
#include "game/ui/DialogItem.h"
#include "game/ui/DialogManager.h"
#include "game/ui/DialogText.h"
#include "game/client/Interface.h"
#include "game/world/WorldManager.h"

#include <vector>

// The item slot and robot slot images of the inventory, shop, storehouse
// and trade screens.

namespace {

// A slot's children by position: the mark, the amount's background and
// text, and (with exactly four) the cannot-equip sign.
constexpr size_t kMarkChild = 0;
constexpr size_t kSlotImagesAmountBackChild = 1;
constexpr size_t kSlotImagesAmountTextChild = 2;
constexpr size_t kCannotEquipChild = 3;
// refreshImageSlot shows or hides the cannot-equip sign only when the slot has exactly this many
// children; with two or three children it updates only the amount.
constexpr size_t kChildrenWithSign = 4;

// The user pointer is null before kEventOpened and after kEventClosing, so every caller checks the
// result before use.
SlotItemData* slotDataSlotImages(DialogItem* item)
{
    return static_cast<SlotItemData*>(item->userPointer);
}

const ResourceList* itemImagesSlotImages()
{
    // The shader list that GetItemImageIndex's icon numbers index into; null when there is no
    // client.
    return GlobalClient ? &GlobalClient->resourceRegistry.GetShaders() : nullptr;
}

void setShownAndEnabled(DialogItem* item, bool on)
{
    // Visible and enabled are set or cleared together; a null item is ignored, so a slot without a
    // mark child is not an error.
    constexpr uint32_t kBoth = DialogItem::kFlagVisible | DialogItem::kFlagEnabled;
    if (item)
        item->flags = on ? item->flags | kBoth : item->flags & ~kBoth;
}

// Whether the player's robot cannot use the item; false without a robot.
bool playerCannotEquip(const Entity& item)
{
    // The robot comes from the client interface; a non-robot entity or a non-item counts as "can
    // equip", which keeps the sign hidden.
    Entity* robot = GlobalClient ? GlobalClient->interface.GetRobot() : nullptr;
    if (!robot || !robot->IsRobot() || !item.IsItem())
        return false;
    return !RobotCanEquipItem(*static_cast<const Robot*>(robot), static_cast<const Item&>(item));
}

void refreshImageSlot(DialogItem* item)
{
    // A handle that no longer resolves is drawn as empty, with icon 0, just as a handle of 0 is.
    SlotItemData* data = slotDataSlotImages(item);
    Entity* entity = data && data->item != 0 ? GetEntityByHandle(data->item) : nullptr;
    if (DialogImage* image = item->AsImage())
        image->SetShader(entity ? GetItemImageIndex(data->item) : 0, itemImagesSlotImages());

    std::vector<DialogItem*> children;
    item->manager->GetChildren(item->id, children);
    // With no children, or only the mark, nothing beyond the icon is redrawn.
    if (children.size() <= 1)
        return;
    const int32_t amount = entity ? static_cast<int32_t>(entity->GetParam(Item::kParamStack)) : 0;
    // Single items show no amount. For example, a stack of 1 hides both amount children, and a
    // stack of 5 writes "5" and shows them.
    const bool showAmount = amount >= 2;
    // The text is rewritten only when it will be shown; a hidden amount keeps its old text.
    if (showAmount && children.size() > kSlotImagesAmountTextChild) {
        if (DialogText* text = children[kSlotImagesAmountTextChild]->AsText())
            text->SetText("%d", amount);
    }
    SetItemVisible(children[kSlotImagesAmountBackChild], showAmount);
    if (children.size() > kSlotImagesAmountTextChild)
        SetItemVisible(children[kSlotImagesAmountTextChild], showAmount);
    if (children.size() == kChildrenWithSign)
        SetItemVisible(children[kCannotEquipChild], entity && playerCannotEquip(*entity));
}

void setItem(DialogItem* item, SlotItemData& data, uint32_t handle)
{
    // The observer reports to the slot's own id, so later changes reach this worker as
    // kEventObservedChange.
    SetSlotDataItem(data, handle, item->id);
    refreshImageSlot(item);
}

int32_t targetPlace(const DialogItem* item, const SlotItemData& data, DropPlace& place)
{
    // An empty slot accepts any drop at its own index. An occupied slot accepts only in contents
    // or storehouse lists, and returns 0 elsewhere.
    const bool empty = data.item == 0;
    if (!empty && data.placeKind != kPlaceContents && data.placeKind != kPlaceStorehouse)
        return 0;
    place.container = data.container;
    place.placeKind = data.placeKind;
    // An occupied slot first offers -1. It offers its own index only when the dragged item
    // (place.item, already set by the caller) can merge with the item shown here.
    place.slotIndex = empty ? data.slotIndex : -1;
    if (!empty) {
        const Entity* own = GetEntityByHandle(data.item);
        const Entity* dragged = GetEntityByHandle(place.item);
        if (own && dragged && own->IsItem() && dragged->IsItem()
            && static_cast<const Item*>(own)->CanMergeWith(*static_cast<const Item*>(dragged)))
            place.slotIndex = data.slotIndex;
    }
    (void)item;
    return 1;
}

int32_t querySlotImages(DialogItem* item, SlotItemData& data, intptr_t code, intptr_t p)
{
    switch (code) {
    case INV_QUERY_ACCEPTS_SOURCE: {
        // A slot marked as unable to take the item (its mark enabled over
        // it) refuses the drop too, rather than hand it on to the server.
        const auto* drop = reinterpret_cast<const DropQuery*>(p);
        // Together with INV_QUERY_MARK, which clears the enabled flag, this refuses a drop onto a
        // slot that rejected the item. It also refuses dropping a slot onto itself, because then
        // sourceId equals item->id.
        return drop && drop->sourceId != item->id && item->IsEnabled() ? 1 : 0;
    }
    case INV_QUERY_SOURCE_PLACE: {
        auto* place = reinterpret_cast<DropPlace*>(p);
        if (!place)
            return 0;
        place->container = data.container;
        place->placeKind = data.placeKind;
        place->slotIndex = data.slotIndex;
        return 1;
    }
    case INV_QUERY_TARGET_PLACE: {
        auto* place = reinterpret_cast<DropPlace*>(p);
        return place ? targetPlace(item, data, *place) : 0;
    }
    case INV_QUERY_IS_SLOT:
        return 1;
    case INV_QUERY_DRAGGABLE_ITEM:
        // A slot in the second-slots place kind never starts a drag. Any other slot returns its
        // handle, so an empty slot returns 0.
        return data.placeKind == Item::kPlaceSecondSlots ? 0 : static_cast<int32_t>(data.item);
    case INV_QUERY_SET_ITEM:
        setItem(item, data, static_cast<uint32_t>(p));
        return 1;
    case INV_QUERY_MARK: {
        const auto* drag = reinterpret_cast<const DragItemData*>(p);
        Entity* dragged = drag ? GetEntityByHandle(drag->item) : nullptr;
        // Only an Active that SlotAcceptsItem rejects marks the slot. Non-actives and dead handles
        // leave it unmarked and answer 1.
        if (dragged && dragged->IsA(Kind::kActive) && !SlotAcceptsItem(data, *static_cast<Active*>(dragged))) {
            std::vector<DialogItem*> children;
            item->manager->GetChildren(item->id, children);
            if (children.size() > kMarkChild)
                setShownAndEnabled(children[kMarkChild], true);
            // Disabling the slot is what makes INV_QUERY_ACCEPTS_SOURCE answer 0 for it while the
            // mark is up.
            item->flags &= ~DialogItem::kFlagEnabled;
            return 0;
        }
        return 1;
    }
    case INV_QUERY_UNMARK: {
        std::vector<DialogItem*> children;
        item->manager->GetChildren(item->id, children);
        if (children.size() > kMarkChild)
            setShownAndEnabled(children[kMarkChild], false);
        // Unmarking re-enables the slot and redraws it, because the item may have changed while it
        // was marked.
        item->flags |= DialogItem::kFlagEnabled;
        refreshImageSlot(item);
        return 1;
    }
    default:
        // Other query codes go to the plain image worker.
        return DialogImageWorker(item, kEventScreenQuery, code, p);
    }
}

void observedSlotImages(DialogItem* item, SlotItemData& data, intptr_t event, intptr_t p)
{
    const auto* record = reinterpret_cast<const ObserverRecord*>(p);
    switch (event) {
    case kSubjectDestroyed:
        // The entity is still in the table while it tells of its end.
        delete data.observer;
        data.observer = nullptr;
        // Clearing the handle makes the refresh draw an empty slot rather than look up the dying
        // entity.
        data.item = 0;
        refreshImageSlot(item);
        break;
    case kEntityChanged:
        // Change records are tested as bit sets; only a change that includes the stack parameter
        // redraws the amount.
        if (record && (record->a & Item::kParamStack) != 0)
            refreshImageSlot(item);
        break;
    case kActivePlaceChanged:
    case kActiveContentLeft:
    case kActiveContentEntered:
        refreshImageSlot(item);
        break;
    default:
        break;
    }
}

} // namespace

void SetSlotDataItem(SlotItemData& data, uint32_t handle, int32_t slotId)
{
    Entity* entity = handle != 0 ? GetEntityByHandle(handle) : nullptr;
    if (entity) {
        // The same live handle with an observer keeps its observer, so repeated SET_ITEM queries
        // do not rebuild it. A dead handle clears the slot just as 0 does.
        if (handle != data.item || !data.observer) {
            data.item = handle;
            delete data.observer;
            data.observer = new ObserverDialog(entity, slotId);
        }
    } else {
        data.item = 0;
        delete data.observer;
        data.observer = nullptr;
    }
}

int32_t DescribeSlotItem(const SlotItemData* data, intptr_t text)
{
    Entity* entity = data && data->item != 0 ? GetEntityByHandle(data->item) : nullptr;
    if (!entity || !entity->IsItem() || text == 0)
        return 0;
    // The entity writes its own description through its event handler, with the tooltip text
    // wrapped as the argument.
    entity->HandleEvent(kEntityDescribe, DescriptionArgument(text), 0);
    return 1;
}

void ShowSlotItemAt(DialogItem& slot, const SlotItemData& place, uint32_t handle)
{
    // Only the place and accept fields are copied; the item and observer are then set through the
    // query below.
    if (auto* data = static_cast<SlotItemData*>(slot.userPointer)) {
        data->container = place.container;
        data->placeKind = place.placeKind;
        data->slotIndex = place.slotIndex;
        data->acceptMode = place.acceptMode;
        data->acceptedType = place.acceptedType;
    }
    // The query reaches setItem only while the slot has data; otherwise Image_SlotItem hands it to
    // DialogImageWorker.
    slot.Call(kEventScreenQuery, INV_QUERY_SET_ITEM, static_cast<intptr_t>(handle));
}

void FreeSlotData(DialogItem& slot)
{
    if (auto* data = static_cast<SlotItemData*>(slot.userPointer)) {
        delete data->observer;
        delete data;
        slot.userPointer = nullptr;
    }
}

int32_t Image_SlotItem(DialogItem* item, uint32_t event, intptr_t a, intptr_t p)
{
    SlotItemData* data = slotDataSlotImages(item);
    switch (event) {
    case kEventOpened:
        // Data left over from an earlier open is freed first, so reopening does not leak its
        // observer.
        FreeSlotData(*item);
        item->userPointer = new SlotItemData;
        break;
    case kEventRefresh:
        refreshImageSlot(item);
        return kHandled;
    case kEventClosing:
        FreeSlotData(*item);
        break;
    case kEventTooltipQuery:
        // p names the slot the tooltip is for, and a carries the tooltip text.
        if (p == item->id)
            return DescribeSlotItem(data, a);
        break;
    case kEventScreenQuery:
        if (data)
            return querySlotImages(item, *data, a, p);
        break;
    case kEventObservedChange:
        if (data)
            observedSlotImages(item, *data, a, p);
        // Observed changes are always consumed here, even without data, and never reach
        // DialogImageWorker.
        return kHandled;
    default:
        break;
    }
    return DialogImageWorker(item, event, a, p);
}

int32_t Image_SlotRobot(DialogItem* item, uint32_t event, intptr_t a, intptr_t p)
{
    // The handle is stored as pointer bits by fillTradeSide in SlotPages.cpp; 0 means no robot.
    const auto handle = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(item->userPointer));
    switch (event) {
    case kEventRefresh: {
        const WorldManager* worlds = GetWorldManager();
        // The icon is drawn only while a current world exists and the handle resolves to a robot;
        // otherwise icon 0 is used.
        const Entity* robot = handle != 0 && worlds && worlds->GetCurrentWorld() ? GetEntityByHandle(handle) : nullptr;
        if (DialogImage* image = item->AsImage())
            image->SetShader(robot && robot->IsRobot() ? GetItemImageIndex(handle) : 0, itemImagesSlotImages());
        return kHandled;
    }
    case kEventRobotTooltipQuery:
        if (a == 0)
            return 0;
        *reinterpret_cast<uint32_t*>(a) = handle;
        return kHandled;
    default:
        return DialogImageWorker(item, event, a, p);
    }
}
