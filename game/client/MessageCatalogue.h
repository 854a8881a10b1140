#pragma once

#include "game/client/MessageIds.h"

#include <cstdint>
#include <span>

enum class MessageDirection : uint8_t {
    Received,
    Sent,
};

// One id of the protocol in one direction, with the fixed-width name the
// logs and the traffic report show for it (null: the logs show its number).
struct MessageCatalogueEntry {
    uint8_t id;
    MessageDirection direction;
    const char* name;
};

// Every id the client knows, received ones first, each in ascending order.
// The sent half also names the kit's notices 19 to 23 and 235, which the
// client never sends.
std::span<const MessageCatalogueEntry> GetMessageCatalogue();
// The catalogue's entry of the id in that direction; null when it has none.
const MessageCatalogueEntry* FindMessage(uint8_t id, MessageDirection direction);
// The fixed name, trailing blanks included; null when the id has none.
const char* GetMessageName(uint8_t id, MessageDirection direction);
