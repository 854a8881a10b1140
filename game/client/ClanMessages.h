#pragma once

#include "game/world/Clan.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace netkit {
class BitStream;
}

// The clan messages, one record per message: Read takes the body after the
// id byte (false on a failed or short read; the fields start at zero, counts
// are checked against the bits that remain before anything is allocated),
// Write writes the id byte and the body. Clan ids, counts and member numbers
// are compressed 32-bit values.

// 134: a clan's id, name and icon.
struct ClanOuterMessage {
    static constexpr uint8_t kId = 134;
    int32_t clanId = 0;
    std::string name;
    std::vector<uint8_t> icon;
    bool Read(netkit::BitStream& stream);
    void Write(netkit::BitStream& stream) const;
};

// 135: a clan's members, its value, its wars and its unions. The counts are
// signed: zero or less means no entries. A cut message keeps what it read:
// reached tells the last part begun, whose list holds its entries read whole.
struct ClanInnerMessage {
    static constexpr uint8_t kId = 135;
    enum class Part : uint8_t { kNothing, kMembers, kValue, kWars, kUnions };
    Part reached = Part::kNothing;
    int32_t clanId = 0;
    std::vector<std::unique_ptr<ClanMember>> members;
    int32_t value = 0;
    std::vector<int32_t> wars;
    std::vector<int32_t> unions;
    bool Read(netkit::BitStream& stream);
    void Write(netkit::BitStream& stream) const;
};

// 136: a member joins.
struct ClanMemberAddedMessage {
    static constexpr uint8_t kId = 136;
    int32_t clanId = 0;
    ClanMember member;
    bool Read(netkit::BitStream& stream);
    void Write(netkit::BitStream& stream) const;
};

// 137: a member leaves.
struct ClanMemberDeletedMessage {
    static constexpr uint8_t kId = 137;
    int32_t clanId = 0;
    std::string name;
    bool Read(netkit::BitStream& stream);
    void Write(netkit::BitStream& stream) const;
};

// 138: a member's new state. The rename part (a bit and the old name)
// follows only when the clan has no member of the new name, which only the
// receiver knows: ReadRename reads it then; Write writes it when renamed.
struct ClanMemberChangedMessage {
    static constexpr uint8_t kId = 138;
    int32_t clanId = 0;
    ClanMember member;
    bool renamed = false;
    std::string oldName;
    bool Read(netkit::BitStream& stream);
    bool ReadRename(netkit::BitStream& stream);
    // withRename: whether the receiver will look for the rename part.
    void Write(netkit::BitStream& stream, bool withRename) const;
};

// 139: a clan's new icon.
struct ClanIconMessage {
    static constexpr uint8_t kId = 139;
    int32_t clanId = 0;
    std::vector<uint8_t> icon;
    bool Read(netkit::BitStream& stream);
    void Write(netkit::BitStream& stream) const;
};

// 142: the relation of the player's clan to another: 1 war, 2 union, other
// values neither.
struct ClanRelationMessage {
    static constexpr uint8_t kId = 142;
    int32_t otherClanId = 0;
    int8_t relation = 0;
    bool Read(netkit::BitStream& stream);
    void Write(netkit::BitStream& stream) const;
};

// 143: a clan is gone.
struct ClanDeletedMessage {
    static constexpr uint8_t kId = 143;
    int32_t clanId = 0;
    bool Read(netkit::BitStream& stream);
    void Write(netkit::BitStream& stream) const;
};

// Message 134: id (compressed 32-bit), name, icon; logged and stored in the
// clan table; an id above ClanTable::kMaxClanId is logged and dropped. A
// message cut in the icon still stores the clan. False when the clan was not
// stored.
bool ReadClanOuter(ClanTable& clans, netkit::BitStream& stream);
// Message 135 for a clan already in the table: the member list, the value,
// the war and union lists, each replaced as far as the message reaches (a
// list cut short keeps the entries read whole). False when the clan is
// unknown or the message was cut.
bool ReadClanInner(ClanTable& clans, netkit::BitStream& stream);
