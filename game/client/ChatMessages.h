#pragma once

#include "game/ui/ChatMessage.h"
#include "game/ui/PartyMarker.h"
#include "game/ui/UpgradeRequirements.h"

#include <cstdint>
#include <string>
#include <vector>

namespace netkit {
class BitStream;
}

// The server's notices that end in the interface and the screens: chat,
// the attached container, script questions, the party's positions, trade,
// teleport destinations and the upgrade requirements. One record per
// message: Read takes the body after the id byte (false on a failed or
// short read; the fields start at zero, counts are checked against the bits
// that remain before anything is allocated), Write writes the id byte and
// the body.

// The messages without a body.
template <uint8_t Id>
struct EmptyMessage {
    static constexpr uint8_t kId = Id;
    bool Read(netkit::BitStream&) { return true; }
    void Write(netkit::BitStream& stream) const;
};
using AttachRejectMessage = EmptyMessage<111>;
using DetachRejectMessage = EmptyMessage<112>;
using TradeDetachedMessage = EmptyMessage<128>;

// 106: a chat line (kind 0), a system code (kind 1) or a private message
// (kind 2) from an entity; other kinds carry nothing more.
struct ChatLineMessage {
    static constexpr uint8_t kId = 106;
    uint32_t senderId = 0;
    // Kind, channel and the fields of the kind; the sender handle is the
    // receiver's to fill.
    ChatMessage line;
    bool Read(netkit::BitStream& stream);
    void Write(netkit::BitStream& stream) const;
};

// 113: a notice or a question of a server script.
struct ScriptQuestionMessage {
    static constexpr uint8_t kId = 113;
    bool question = false;
    int32_t scriptId = 0;
    std::string text;
    std::string title;
    int32_t valueA = 0;
    int32_t valueB = 0;
    bool Read(netkit::BitStream& stream);
    void Write(netkit::BitStream& stream) const;
};

// 114: the result of an item move (0 and 2 refresh the inventory screens).
struct ReplaceItemResultMessage {
    static constexpr uint8_t kId = 114;
    uint8_t code = 0;
    bool Read(netkit::BitStream& stream);
    void Write(netkit::BitStream& stream) const;
};

// 124: the party's marks: a counted part (named entries with their icon, or
// item entries), then a run of named item entries each announced by a set
// bit. Write sends the entries with an empty name and a prototype in the
// run, the others in the counted part. A body that ends early reads false
// and keeps the entries read whole before its end.
struct PartyPositionsMessage {
    static constexpr uint8_t kId = 124;
    std::vector<PartyMarker> markers;
    bool Read(netkit::BitStream& stream);
    void Write(netkit::BitStream& stream) const;
};

// 127: a trade between two containers, with the trade's kind.
struct TradeAttachedMessage {
    static constexpr uint8_t kId = 127;
    uint32_t firstId = 0;
    uint32_t secondId = 0;
    int32_t tradeKind = 0;
    bool Read(netkit::BitStream& stream);
    void Write(netkit::BitStream& stream) const;
};

// What the teleport-before-location screen lists.
struct TeleportDestination {
    std::string name;
    // What the teleport request sends back.
    int32_t destinationId = 0;
    int32_t price = 0;
    int32_t secondPrice = 0;
};

// 132: the destinations of a teleport (at most 255). A short body reads
// false and keeps the whole entries before its end.
struct TeleportLocationsMessage {
    static constexpr uint8_t kId = 132;
    std::vector<TeleportDestination> destinations;
    bool Read(netkit::BitStream& stream);
    void Write(netkit::BitStream& stream) const;
};

// 140: what the robot's next upgrade asks for (all but the location).
struct RobotUpgradeDataMessage {
    static constexpr uint8_t kId = 140;
    UpgradeRequirements requirements;
    bool Read(netkit::BitStream& stream);
    void Write(netkit::BitStream& stream) const;
};

// 126: the same record for a location's research, with the location.
struct LocResearchMessage {
    static constexpr uint8_t kId = 126;
    uint32_t locationId = 0;
    UpgradeRequirements requirements;
    bool Read(netkit::BitStream& stream);
    void Write(netkit::BitStream& stream) const;
};
