#pragma once

#include <cstdint>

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
