#pragma once

#include <cstdint>
#include <vector>

namespace netkit {
class BitStream;
}

// Where an active entity is: in the world (container 0) or in a list of
// another entity. In a network message the container is the holder's server
// id; everywhere else it is a handle (-1 and 0 mean none and the world).
struct ItemPlace {
    // Place kinds of the active level; the concrete kinds add more.
    static constexpr int32_t kContents = 0;
    // The slot index that asks for the first free position.
    static constexpr int32_t kAnySlot = -1;
    // Slot indices that a list may be grown to hold: a network value beyond
    // them is refused before any list grows.
    static constexpr int32_t kSlotLimit = 1024;
    static constexpr uint32_t kNoContainer = 0xFFFFFFFFu;

    int32_t kind = kContents;
    int32_t slot = kAnySlot;
    int32_t extra = 0;
    uint32_t container = kNoContainer;

    // Whether the slot is one a list may be asked to hold.
    bool HasUsableSlot() const { return slot >= kAnySlot && slot < kSlotLimit; }
    // Neither in the world nor nowhere: held by a container.
    bool InContainer() const { return container != 0 && container != kNoContainer; }

    // One bit; 0: in the world (kind 0, slot -1, container 0; extra kept).
    // 1: container server id (compressed 32-bit), kind (4 raw bits), a bit
    // announcing the extra value (compressed 32-bit), then slot + 1
    // (compressed 32-bit). False when the message ended early; what was
    // read stays.
    bool Read(netkit::BitStream& stream);
    // The same form; a place in the world or nowhere goes as the clear bit.
    void Write(netkit::BitStream& stream) const;
};

// A slot index as messages carry it: slot + 1, compressed (so -1 goes as 0).
void WriteItemPlaceIndex(netkit::BitStream& stream, int32_t slot);

// The first free (0) entry of a handle list; a free entry is appended when
// there is none.
int32_t FindFreeHandleSlot(std::vector<uint32_t>& list);
