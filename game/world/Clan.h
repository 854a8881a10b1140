#pragma once

#include "game/model/Observers.h"
#include "game/model/PlayerContext.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class Entity;

namespace engine {
class Texture2D;
}
namespace netkit {
class BitStream;
}

// One member of a clan as the clan screens list it.
struct ClanMember {
    std::string name;
    // Shown after the name; the clan screen orders the members by it.
    int32_t number = 0;
    uint8_t online = 0;
    uint8_t leader = 0;

    // Name, number (compressed 32-bit), leader bit, online bit; false when
    // the message ended early.
    bool Read(netkit::BitStream& stream);
    void Write(netkit::BitStream& stream) const;
};

// A clan the server described, with its members, its relations and its
// icon. Its observers hear event 0 when the server deletes it.
class Clan : public Observers {
public:
    // The most bytes an icon may hold.
    static constexpr uint32_t kMaxIconBytes = 2048;

    // 0 once the server deleted the clan.
    int32_t id = 0;
    std::string name;
    std::vector<std::unique_ptr<ClanMember>> members;
    // The clan's one further value from the member list message.
    int32_t value = 0;
    std::vector<int32_t> wars;
    std::vector<int32_t> unions;

    // Exact byte comparison; null when no member has the name.
    ClanMember* FindMember(const std::string& memberName) const;
    // Removes the first member of the name; false when there is none.
    bool RemoveMember(const std::string& memberName);
    // A plain 32-bit byte count and that many bytes, then SetIcon. A count
    // over kMaxIconBytes, or bytes the message does not hold, leave the icon
    // as it was. True when the clan took a new picture.
    bool ReadIcon(netkit::BitStream& stream);
    // The icon field alone; the bytes are replaced only when it is read whole.
    static bool ReadIconBytes(netkit::BitStream& stream, std::vector<uint8_t>& bytes);
    static void WriteIcon(netkit::BitStream& stream, const std::vector<uint8_t>& bytes);
    // The bytes as received; they become the clan's picture only when they
    // decode as one: no bytes, or bytes that are no picture, keep the
    // picture the clan had. True when the picture changed.
    bool SetIcon(std::vector<uint8_t> bytes);
    const std::vector<uint8_t>& GetIconBytes() const { return _icon; }
    bool HasIconPicture() const { return !_picture.empty(); }
    // "textures/icons/clan/<id>" while the clan has a picture, else empty.
    std::string GetIconName() const;
    // The picture's texture, made on first use and cached under the icon
    // name; null without a picture. Needs the GL context.
    engine::Texture2D* GetIconTexture();

    // Each id at most once in its list.
    void AddWar(int32_t clanId);
    void RemoveWar(int32_t clanId);
    void AddUnion(int32_t clanId);
    void RemoveUnion(int32_t clanId);
    bool IsAtWar(int32_t clanId) const;
    bool IsInUnion(int32_t clanId) const;

private:
    std::vector<uint8_t> _icon;
    // The encoded picture in use: the last received bytes that decoded.
    std::vector<uint8_t> _picture;
};

// The world manager's clans: the clan of id N in slot N - 1, slots of ids
// never announced null. The table grows to the highest id stored.
class ClanTable {
public:
    // The highest id stored: the table's size follows the ids.
    static constexpr int32_t kMaxClanId = 1000000;

    // The clan in the id's slot; null for an id that names none.
    Clan* Find(int32_t clanId) const;
    // Stores the clan in its id's slot, unless the slot holds one of the same
    // name (the new one is then dropped); returns the clan kept. A clan
    // already there under another name is destroyed. Null, with nothing
    // stored, for an id outside 1 to kMaxClanId.
    Clan* Store(std::unique_ptr<Clan> clan);
    // Deletes every clan and frees the slots.
    void Clear();
    // The slots up to the highest id stored.
    size_t Size() const { return _clans.empty() ? 0 : static_cast<size_t>(_clans.rbegin()->first); }
    // The clan in a slot; null for an empty slot or one out of range.
    Clan* At(size_t slot) const;

private:
    // By id: a message naming a high id must not make a block of slots for
    // every lower one.
    std::map<int32_t, std::unique_ptr<Clan>> _clans;
};

// The player's own clan and the player's record in its member list.
struct PlayerClan {
    Clan* clan = nullptr;
    ClanMember* member = nullptr;
};
// The clan the player's robot carries (its clan parameter), when the table
// holds it and the server has not deleted it; the member is the one named as
// the robot (its own name, else its prototype's). Nothing without a robot.
PlayerClan FindPlayerClan(const ClanTable& clans, const Entity* robot);

// A name the server may accept for a new clan: 2 to 20 bytes, each a digit,
// a Latin letter or one of ! # $ ( ) * + , - . : ; < = > ? @ [ ] _ { | } ~.
bool ClanNameIsValid(std::string_view name);

// The object model's view of the table: a clan's name and picture, and its
// wars and unions. The table must outlive the lookup's use.
ClanLookup MakeClanLookup(ClanTable& clans);
