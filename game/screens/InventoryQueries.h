#pragma once

#include "game/model/ItemPlace.h"

#include <cstdint>

// The sub-codes of the screens' query (event 34) through which the slots,
// the drag image and the inventory dialog roots take part in a drag. The
// records travel by address in the query's pointer argument and live only
// for the length of the call.
enum InventoryQuery : intptr_t {
    // To the drag image, with the source slot's id: take its look and item.
    INV_QUERY_START_DRAG = 3,
    // To the target at the drop, with a DropQuery: 1 when it takes the drop.
    INV_QUERY_ACCEPTS_SOURCE = 4,
    // From the drag image to its root: 1 done, 0 not done.
    INV_QUERY_DRAG_ENDED = 5,
    // To the source slot, with a DropPlace: fills its own place; 1.
    INV_QUERY_SOURCE_PLACE = 6,
    // To the target, with a DropPlace: 1 move there, 2 drop on the ground.
    INV_QUERY_TARGET_PLACE = 7,
    // From the drag image to its root, with the DragItemData.
    INV_QUERY_DRAG_STARTED = 8,
    // To a dialog root of the drop list, with the DragItemData.
    INV_QUERY_MARK_SLOTS = 9,
    // A root to itself once the drag ended.
    INV_QUERY_DRAG_FINISHED = 10,
    // To a dialog root of the drop list.
    INV_QUERY_CLEAR_MARKS = 11,
    // 1 from item slots.
    INV_QUERY_IS_SLOT = 12,
    // The slot's item handle, 0 when it may not be dragged.
    INV_QUERY_DRAGGABLE_ITEM = 13,
    // To a slot, with an item handle: show it (0 empty).
    INV_QUERY_SET_ITEM = 14,
    // To a slot, with the DragItemData: mark it when it cannot take the item.
    INV_QUERY_MARK = 16,
    INV_QUERY_UNMARK = 17,
};

// The drag image's record: the item being dragged and the slot it left.
struct DragItemData {
    uint32_t item = 0;
    int32_t sourceId = 0;
};

// Asked of the item under the pointer at the drop.
struct DropQuery {
    uint32_t item = 0;
    int32_t sourceId = 0;
    int32_t targetId = 0;
};

// A place in a container's list, filled by the source and the target.
struct DropPlace {
    uint32_t container = 0;
    int32_t placeKind = 0;
    int32_t slotIndex = -1;
    uint32_t item = 0;

    ItemPlace ToItemPlace() const { return ItemPlace{placeKind, slotIndex, 0, container}; }
};

// What the amount chooser is opened with: the stack, where it is and where
// it goes (or the ground).
struct ItemsAmountRequest {
    uint32_t item = 0;
    ItemPlace source;
    ItemPlace target;
    int32_t amount = 1;
    int32_t maximum = 1;
    // 0 move to the target place, 1 drop on the ground.
    uint8_t drop = 0;
};

// The accepted slot type of each equipment slot, by slot index.
constexpr int32_t EQUIPMENT_SLOT_TYPES[22] = {4, 4, 5, 5, 2, 2, 2, 2, 1, 1, 3, 3, 3, 6, 7, 7, 7, 7, 1, 1, 8, 8};
