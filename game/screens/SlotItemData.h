#pragma once

#include <cstdint>

class DialogItem;
class ObserverDialog;

// What an item slot image shows and takes, kept in the slot's user pointer
// while the slot is open.
struct SlotItemData {
    // Accept modes: 0 any item, 1 items of the accepted slot type (9 any),
    // 2 and 4 nothing, others any.
    static constexpr int32_t kAcceptAny = 0;
    static constexpr int32_t kAcceptSlotType = 1;
    static constexpr int32_t kAnySlotType = 9;

    // The entity whose list the slot shows.
    uint32_t container = 0;
    // The item shown; 0 empty.
    uint32_t item = 0;
    int32_t acceptMode = kAcceptAny;
    int32_t acceptedType = kAnySlotType;
    int32_t placeKind = 0;
    // The item's position in the container's list; -1 none.
    int32_t slotIndex = -1;
    // Reports the item's changes to the slot; owned.
    ObserverDialog* observer = nullptr;
};

// Shows the item of the handle (0 or a dead handle: empty) and follows it:
// a new observer, reporting to the slot of the id, when the item changed or
// had none.
void SetSlotDataItem(SlotItemData& data, uint32_t handle, int32_t slotId);
// A slot's tooltip query: its item, when it is an item, describes itself
// into the tooltip text (a DialogText*); 1 when it did, else 0.
int32_t DescribeSlotItem(const SlotItemData* data, intptr_t text);
// Sets the slot's data, when it has some, to stand where the place does (its
// container, place kind and position) and take what it takes (its accept
// mode and type), then shows the item of the handle there (0: empty).
void ShowSlotItemAt(DialogItem& slot, const SlotItemData& place, uint32_t handle);
// Deletes the slot's data (a SlotItemData in its user pointer) with its
// observer and empties the pointer; nothing without data.
void FreeSlotData(DialogItem& slot);
