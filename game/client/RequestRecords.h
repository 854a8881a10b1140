#pragma once

#include "game/client/MessageIds.h"

#include <cstdint>
#include <string>
#include <vector>

namespace netkit {
class BitStream;
}

// The player's requests about chat and items, one record per message: the
// senders write them, the test server reads them. Read takes the body after
// the id byte (false on a failed or short read; the fields start at zero),
// Write writes the id byte and the body. Entities are server ids.

// 203: a chat line on a channel, and the robot that speaks it when there is
// one.
struct ChatRequest {
    static constexpr uint8_t kId = kMsgChatRequest;
    std::string text;
    uint8_t channel = 0;
    bool speaks = false;
    uint32_t unitId = 0;
    bool Read(netkit::BitStream& stream);
    void Write(netkit::BitStream& stream) const;
};

// 205 and 206: attach to a container and detach from it.
template <uint8_t Id>
struct ContainerRequest {
    static constexpr uint8_t kId = Id;
    uint32_t containerId = 0;
    bool flag = false;
    bool Read(netkit::BitStream& stream);
    void Write(netkit::BitStream& stream) const;
};
using AttachContainerRequest = ContainerRequest<kMsgAttachContainer>;
using DetachContainerRequest = ContainerRequest<kMsgDetachContainer>;

// 207: drop an amount of an item on the ground.
struct DropItemRequest {
    static constexpr uint8_t kId = kMsgDropItem;
    uint32_t itemId = 0;
    uint32_t amount = 0;
    bool Read(netkit::BitStream& stream);
    void Write(netkit::BitStream& stream) const;
};

// 210: use an item.
struct UseItemRequest {
    static constexpr uint8_t kId = kMsgUseItem;
    uint32_t itemId = 0;
    bool Read(netkit::BitStream& stream);
    void Write(netkit::BitStream& stream) const;
};

// 214: be rebuilt after the robot's destruction; no body.
struct RespawnRequest {
    static constexpr uint8_t kId = kMsgRespawn;
    bool Read(netkit::BitStream&) { return true; }
    void Write(netkit::BitStream& stream) const;
};

// 218: move an amount of an item to a place: the target container, the
// place kind (4 bits) and the index (-1 any free position; on the wire the
// index + 1, compressed). The source is the server's to know.
struct ReplaceItemRequest {
    static constexpr uint8_t kId = kMsgReplaceItem;
    uint32_t containerId = 0;
    uint8_t kind = 0;
    int32_t index = -1;
    uint32_t itemId = 0;
    uint32_t amount = 0;
    bool Read(netkit::BitStream& stream);
    void Write(netkit::BitStream& stream) const;
};

// 229: the player's clan's new icon, the encoded picture's bytes behind a
// plain 32-bit count.
struct SetClanIconRequest {
    static constexpr uint8_t kId = kMsgSetClanIcon;
    // The most bytes an icon may hold; a larger count is refused.
    static constexpr uint32_t kMaxBytes = 2048;
    std::vector<uint8_t> icon;
    bool Read(netkit::BitStream& stream);
    void Write(netkit::BitStream& stream) const;
};

// 239: ask for the list of the other clans; no body.
struct ClanRelationListRequest {
    static constexpr uint8_t kId = kMsgClanRelationList;
    bool Read(netkit::BitStream&) { return true; }
    void Write(netkit::BitStream& stream) const;
};
