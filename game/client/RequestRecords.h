#pragma once

#include "game/client/EntityMessages.h"
#include "game/client/MessageIds.h"
#include "game/client/PointsRecord.h"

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

// 212: repair, reload or restore (the mode) for a list of server ids.
struct RepairRequest {
    static constexpr uint8_t kId = kMsgRepair;
    uint8_t mode = 0;
    std::vector<uint32_t> ids;
    bool Read(netkit::BitStream& stream);
    void Write(netkit::BitStream& stream) const;
};

// 223: improve an item by a value, with a second item that helps (0 none).
struct UpgradeItemRequest {
    static constexpr uint8_t kId = kMsgUpgradeItem;
    uint32_t itemId = 0;
    uint32_t value = 0;
    uint32_t secondItemId = 0;
    bool Read(netkit::BitStream& stream);
    void Write(netkit::BitStream& stream) const;
};

// The requests that are one compressed value: 233 craft a design (its
// server id), 234 ask for a design's recipe (its prototype id), 230 and 231
// below.
template <uint8_t Id>
struct ValueRequest {
    static constexpr uint8_t kId = Id;
    uint32_t value = 0;
    bool Read(netkit::BitStream& stream);
    void Write(netkit::BitStream& stream) const;
};
using CraftRequest = ValueRequest<kMsgCraft>;
using CraftComponentListRequest = ValueRequest<kMsgCraftComponentList>;

// 200: the client has the world loaded and enters the game; no body.
struct GameEnterRequest {
    static constexpr uint8_t kId = kMsgGameEnter;
    bool Read(netkit::BitStream&) { return true; }
    void Write(netkit::BitStream& stream) const;
};

// 213: buy an insurance level (0, 1 or 2; 8 raw bits).
struct InsureRequest {
    static constexpr uint8_t kId = kMsgInsure;
    uint8_t level = 0;
    bool Read(netkit::BitStream& stream);
    void Write(netkit::BitStream& stream) const;
};

// 219: the answer to a script's question: its id (plain 32 bits), the two
// values it came with (compressed) and yes or no.
struct ScriptAnswerRequest {
    static constexpr uint8_t kId = kMsgScriptAnswer;
    uint32_t scriptId = 0;
    uint32_t valueA = 0;
    uint32_t valueB = 0;
    bool yes = false;
    bool Read(netkit::BitStream& stream);
    void Write(netkit::BitStream& stream) const;
};

// 226: turn an amount of the first currency into the second (compressed).
struct ConvertJetsRequest {
    static constexpr uint8_t kId = kMsgConvertJets;
    uint32_t amount = 0;
    bool Read(netkit::BitStream& stream);
    void Write(netkit::BitStream& stream) const;
};

// 227: the destinations of a teleport: a bit, set when a teleport entity is
// named, then its id.
struct GetTeleportLocationsRequest {
    static constexpr uint8_t kId = kMsgGetTeleportLocations;
    bool hasTeleport = false;
    uint32_t teleportId = 0;
    bool Read(netkit::BitStream& stream);
    void Write(netkit::BitStream& stream) const;
};

// 228: go to a destination: its id (plain 32 bits), then the teleport as in
// 227.
struct TeleportToLocationRequest {
    static constexpr uint8_t kId = kMsgTeleportToLocation;
    int32_t destinationId = 0;
    bool hasTeleport = false;
    uint32_t teleportId = 0;
    bool Read(netkit::BitStream& stream);
    void Write(netkit::BitStream& stream) const;
};

// 225: offer an amount of money in a trade; the flag names the second
// currency.
struct MoneyTradeRequest {
    static constexpr uint8_t kId = kMsgMoneyTrade;
    uint32_t amount = 0;
    bool secondCurrency = false;
    bool Read(netkit::BitStream& stream);
    void Write(netkit::BitStream& stream) const;
};

// 232: offer one of the hero's stored robots in a trade; 0 withdraws the
// offer.
struct OfferRobotTradeRequest {
    static constexpr uint8_t kId = kMsgOfferRobotTrade;
    uint32_t robotId = 0;
    bool Read(netkit::BitStream& stream);
    void Write(netkit::BitStream& stream) const;
};

// 215: take a quest a location offers, by its quest id.
struct GetQuestRequest {
    static constexpr uint8_t kId = kMsgGetQuest;
    uint32_t questId = 0;
    bool Read(netkit::BitStream& stream);
    void Write(netkit::BitStream& stream) const;
};

// 221: give up a quest the hero holds.
struct CancelQuestRequest {
    static constexpr uint8_t kId = kMsgCancelQuest;
    uint32_t questId = 0;
    bool Read(netkit::BitStream& stream);
    void Write(netkit::BitStream& stream) const;
};

// 241: the quests the location offers; no body.
struct GetQuestListRequest {
    static constexpr uint8_t kId = kMsgGetQuestList;
    bool Read(netkit::BitStream&) { return true; }
    void Write(netkit::BitStream& stream) const;
};

// 242: a fresh description of a quest the hero holds.
struct DescUpdateRequest {
    static constexpr uint8_t kId = kMsgDescUpdate;
    uint32_t questId = 0;
    bool Read(netkit::BitStream& stream);
    void Write(netkit::BitStream& stream) const;
};

// 243: the poll operations, an 8-bit operation, then: 0 the list (token);
// 1 a poll (name hash, poll token); 2 a vote by variant id (name hash, id,
// flag); 3 a vote or an answer by text (name hash, text, flag).
struct PollOpRequest {
    static constexpr uint8_t kId = kMsgPollOp;
    static constexpr uint8_t kList = 0;
    static constexpr uint8_t kDetails = 1;
    static constexpr uint8_t kVoteById = 2;
    static constexpr uint8_t kVoteByText = 3;
    uint8_t operation = 0;
    // The list token (0) or the poll's name hash (1 to 3).
    uint32_t first = 0;
    // The poll token (1) or the variant id (2).
    uint32_t second = 0;
    std::string text;
    bool flag = false;
    bool Read(netkit::BitStream& stream);
    void Write(netkit::BitStream& stream) const;
};

// 209, 217 and 220: buy a hull, drive a stored robot, sell a stored robot;
// the robot's id and nothing else.
using BuyBodyRequest = EntityRefMessage<kMsgBuyBody>;
using ChangeBodyRequest = EntityRefMessage<kMsgChangeBody>;
using SellRobotRequest = EntityRefMessage<kMsgSellRobot>;

// 224: the price of improving an item by a value.
struct RequireUpgradeRequest {
    static constexpr uint8_t kId = kMsgRequireUpgrade;
    uint32_t itemId = 0;
    uint32_t value = 0;
    bool Read(netkit::BitStream& stream);
    void Write(netkit::BitStream& stream) const;
};

// 230 upgrades the robot's quality of an upgrade slot, 231 asks for that
// upgrade's price.
using UpgradeRobotRequest = ValueRequest<kMsgUpgradeRobot>;
using RequestRobotUpgradeRequest = ValueRequest<kMsgRequestRobotUpgrade>;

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

// 222: ask for the party members' positions (answered by 124); no body.
struct PositionInPartyRequest {
    static constexpr uint8_t kId = kMsgPositionInParty;
    bool Read(netkit::BitStream&) { return true; }
    void Write(netkit::BitStream& stream) const;
};

// 244: the robot's colour scheme. Every field is compressed; x and y travel
// as the bit patterns of their signed values.
struct RobotColoursRequest {
    static constexpr uint8_t kId = kMsgRobotColours;
    struct Slot {
        uint32_t stencil = 0;
        uint8_t red = 0;
        uint8_t green = 0;
        uint8_t blue = 0;
        int16_t x = 0;
        int16_t y = 0;
        uint8_t turns = 0;
        uint8_t size = 1;
        // The server id of the item the stencil came from; 0 none.
        uint32_t item = 0;
        bool operator==(const Slot&) const = default;
    };
    std::vector<Slot> slots;
    bool Read(netkit::BitStream& stream);
    void Write(netkit::BitStream& stream) const;
};

// 208: spend parameter points. Each record as its mask (plain 32 bits), then
// the byte (8 raw bits) and the 16-bit values (plain) that the mask names, in
// order. A mask naming bits beyond those is refused.
struct ApplyParamsRequest {
    static constexpr uint8_t kId = kMsgApplyParams;
    PointsRecord added;
    PointsRecord removed;
    bool Read(netkit::BitStream& stream);
    void Write(netkit::BitStream& stream) const;
};
