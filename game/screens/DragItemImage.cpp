/*
 * Runs the drag image. An INV_QUERY_START_DRAG query copies the source slot's picture and size,
 * asks the source which item it holds, captures the pointer and tells the parent. Pointer moves
 * keep the image centred under the cursor. On the left button's release the image hides, asks the
 * item under the cursor whether it takes the source and where, then sends a move or a drop, or
 * opens the amount chooser for a stack. The drag's state is a DragItemData owned through the user
 * pointer from opening to closing.
 */
#include "game/client/Client.h"
#include "game/client/RequestSenders.h"
#include "game/model/EntityPrototype.h"
#include "game/model/Item.h"
#include "game/screens/InventoryQueries.h"
#include "game/screens/ScreenWorkers.h"
#include "game/ui/DialogImage.h"
#include "game/ui/DialogItem.h"
#include "game/ui/DialogManager.h"
#include "game/client/Interface.h"
#include "game/world/WorldManager.h"

// The drag image: the item with local id 1 of every dialog with slots. It
// carries the item from the press on a slot to the release of the button,
// asks the target where the item goes and sends the request.

namespace {

// An item of this prototype flag never leaves for a location, an
// attachable container or the ground.
constexpr uint32_t kFlagBoundItem = 0x1000;
// The prototype flag of containers that can be attached.
constexpr uint32_t kDragItemImageFlagAttachable = 0x100;

DragItemData* dragData(DialogItem* item)
{
    // Null before opening and after closing.
    return static_cast<DragItemData*>(item->userPointer);
}

void centreOnPointer(DialogItem* item)
{
    const engine::Vec2& pointer = item->manager->pointerUiPosition;
    // With the pointer at (200,150) and a 32x32 image, the image goes to (184,134).
    item->x = static_cast<int32_t>(pointer.x) - item->w / 2;
    item->y = static_cast<int32_t>(pointer.y) - item->h / 2;
    item->Invalidate();
}

void reportToParent(DialogItem* item, intptr_t code, intptr_t id)
{
    item->manager->CallItem(item->parentId, kEventReport, code, id);
}

void startItemImageDrag(DialogItem* item, DragItemData& data, int32_t sourceId)
{
    DialogManager& manager = *item->manager;
    DialogItem* source = manager.FindItem(sourceId);
    item->flags |= DialogItem::kFlagVisible | DialogItem::kFlagEnabled;
    if (source) {
        DialogImage* image = item->AsImage();
        DialogImage* sourceImage = source->AsImage();
        if (image && sourceImage) {
            image->CopySprite(*sourceImage);
            image->shader = sourceImage->shader;
        }
        item->w = source->w;
        item->h = source->h;
    }
    centreOnPointer(item);
    // The dragged item's handle comes from the source slot; it is 0 when the source cannot be
    // found.
    data.item = source ? static_cast<uint32_t>(source->Call(kEventScreenQuery, INV_QUERY_DRAGGABLE_ITEM)) : 0;
    data.sourceId = sourceId;
    // The capture is taken only when no item holds it, and it is released only while this item
    // still holds it.
    if (manager.capturedId == 0)
        manager.capturedId = item->id;
    manager.CallItem(item->parentId, kEventScreenQuery, INV_QUERY_DRAG_STARTED, reinterpret_cast<intptr_t>(&data));
    reportToParent(item, kEventPointerLeft, item->id);
}

bool isBound(const Entity& item)
{
    const EntityPrototype* prototype = item.GetPrototype();
    return prototype && (prototype->GetFlags() & kFlagBoundItem) != 0;
}

// A bound item may not go into a location or an attachable container.
bool refusesBound(uint32_t containerHandle)
{
    const Entity* container = GetEntityByHandle(containerHandle);
    if (!container)
        return false;
    const EntityPrototype* prototype = container->GetPrototype();
    // Locations and containers with the attachable flag refuse bound items; an unknown handle
    // refuses nothing.
    return container->IsLocation() || (prototype && (prototype->GetFlags() & kDragItemImageFlagAttachable) != 0);
}

int32_t stackAmount(const Entity& item)
{
    return static_cast<int32_t>(item.GetParam(Item::kParamStack));
}

void openChooser(const Entity& item, const DropPlace& source, const DropPlace& target, uint8_t dropDragItemImage)
{
    if (!GlobalClient)
        return;
    ItemsAmountRequest request;
    request.item = item.GetHandle();
    request.source = source.ToItemPlace();
    request.target = target.ToItemPlace();
    // 0 asks for a move into the target, 1 for a drop to the ground.
    request.drop = dropDragItemImage;
    GlobalClient->dialogManager.OpenDialog("ItemsAmount", reinterpret_cast<intptr_t>(&request));
}

// The drop's steps; true when it was done. Sets refresh when the open
// inventories must show the entities' state again afterwards.
bool dropDragItemImage(DialogItem* item, const DragItemData& data, bool& refresh)
{
    DialogManager& manager = *item->manager;
    DialogItem* target = manager.FindItemAtCursor();
    if (!target)
        return false;
    DropQuery question{data.item, data.sourceId, target->id};
    // The target must answer exactly 1 to accept the source.
    if (target->Call(kEventScreenQuery, INV_QUERY_ACCEPTS_SOURCE, reinterpret_cast<intptr_t>(&question)) != 1)
        return false;
    DropPlace destination{0, 0, -1, data.item};
    // The target fills in the place. An answer of 1 is a move into it, 2 is a drop to the ground,
    // and anything else ends the drag undone.
    const int32_t answer =
        target->Call(kEventScreenQuery, INV_QUERY_TARGET_PLACE, reinterpret_cast<intptr_t>(&destination));
    if (answer != 1 && answer != 2)
        return false;

    Entity* dragged = GetEntityByHandle(data.item);
    if (answer == 2)
        refresh = true;
    // The item vanished during the drag, so inventories are redrawn even though nothing is sent.
    if (!dragged) {
        refresh = true;
        return false;
    }
    DropPlace source{0, 0, -1, data.item};
    DialogItem* sourceSlot = manager.FindItem(data.sourceId);
    if (answer == 1) {
        // A move needs a live source slot that can still say where the item came from.
        if (!sourceSlot || !sourceSlot->IsLive()
            || sourceSlot->Call(kEventScreenQuery, INV_QUERY_SOURCE_PLACE, reinterpret_cast<intptr_t>(&source)) != 1)
            return false;
        if (isBound(*dragged) && refusesBound(destination.container))
            return false;
        // A stack of 5 opens the chooser, and a single item is moved at once with an amount of 1.
        if (stackAmount(*dragged) > 1)
            openChooser(*dragged, source, destination, 0);
        else
            SendReplaceItem(data.item, 1, source.ToItemPlace(), destination.ToItemPlace());
        return true;
    }
    // Bound items never go to the ground.
    if (isBound(*dragged))
        return false;
    // For a drop, the source place is filled in when it can be, but its answer is not required;
    // only the chooser uses it.
    if (sourceSlot && sourceSlot->IsLive())
        sourceSlot->Call(kEventScreenQuery, INV_QUERY_SOURCE_PLACE, reinterpret_cast<intptr_t>(&source));
    if (stackAmount(*dragged) > 1)
        openChooser(*dragged, source, destination, 1);
    else
        SendDropItem(data.item, 1);
    return true;
}

void endDrag(DialogItem* item, DragItemData& data)
{
    DialogManager& manager = *item->manager;
    // Hiding first makes the left-up check on IsVisible fail, so a second release does not end the
    // drag again.
    item->flags &= ~(DialogItem::kFlagVisible | DialogItem::kFlagEnabled);
    bool refresh = false;
    const bool done = dropDragItemImage(item, data, refresh);
    // The parent learns whether the drop was done (1) or not (0).
    manager.CallItem(item->parentId, kEventScreenQuery, INV_QUERY_DRAG_ENDED, done ? 1 : 0);
    if (manager.capturedId == item->id)
        manager.capturedId = 0;
    if (DialogItem* under = manager.FindItemAtCursor())
        reportToParent(item, kEventPointerEntered, under->id);
    if (refresh && GlobalClient)
        GlobalClient->interface.RefreshInventoryDialogs();
}

} // namespace

int32_t Image_DragItem(DialogItem* item, uint32_t event, intptr_t a, intptr_t p)
{
    DragItemData* data = dragData(item);
    switch (event) {
    case kEventOpened:
        // Opening again replaces the previous drag state.
        delete data;
        item->userPointer = new DragItemData;
        break;
    case kEventClosing:
        if (item->manager->capturedId == item->id)
            item->manager->capturedId = 0;
        delete data;
        item->userPointer = nullptr;
        break;
    case kEventScreenQuery:
        if (a == INV_QUERY_START_DRAG && data) {
            startItemImageDrag(item, *data, static_cast<int32_t>(p));
            return kHandled;
        }
        break;
    case kEventPointerMoved:
        centreOnPointer(item);
        return kHandled;
    case kEventLeftUp:
        // Only a release while the image is visible, that is during a drag, ends it.
        if (data && item->IsVisible()) {
            endDrag(item, *data);
            return kHandled;
        }
        break;
    default:
        break;
    }
    return DialogImageWorker(item, event, a, p);
}
