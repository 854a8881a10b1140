/*
 * Fills a 512-slot array of fixed 32-byte name buffers, sent ids in the first half and received
 * ids in the second. Each slot is first given its id in decimal, then the catalogue's named
 * entries overwrite theirs. Get looks a name up by id and direction, and returns the empty text
 * while no array exists.
 */
#include "game/client/MessageNameTable.h"

#include "game/client/MessageCatalogue.h"

#include <cstdio>
#include <cstring>

void MessageNameTable::Build()
{
    // Calling Build again replaces the array, and the unique_ptr frees the old one.
    _names = std::make_unique<std::array<char, kNameBytes>[]>(kEntries);
    // entry % 256 gives the id of either half: entry 300 is received id 44 and gets "44".
    for (size_t entry = 0; entry < kEntries; ++entry)
        std::snprintf(_names[entry].data(), kNameBytes, "%d", static_cast<int>(entry % kReceivedHalf));
    for (const MessageCatalogueEntry& message : GetMessageCatalogue()) {
        if (!message.name)
            continue;
        // Received names go to 256 + id, all others to id itself; received id 44 lands in entry
        // 300.
        const size_t entry = message.id + (message.direction == MessageDirection::Received ? kReceivedHalf : 0);
        // snprintf truncates a name longer than 31 characters and always ends it with a NUL.
        std::snprintf(_names[entry].data(), kNameBytes, "%s", message.name);
    }
}

void MessageNameTable::Free()
{
    _names.reset();
}

const char* MessageNameTable::Get(uint8_t id, MessageDirection direction) const
{
    if (!_names)
        return "";
    // The id cannot exceed 255, so the index stays below 512 in both halves.
    return _names[id + (direction == MessageDirection::Received ? kReceivedHalf : 0)].data();
}
