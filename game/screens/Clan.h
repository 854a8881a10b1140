#pragma once

#include "game/model/Observers.h"
#include "game/model/PlayerContext.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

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
    // A plain 32-bit byte count and that many bytes. A count over
    // kMaxIconBytes, or bytes the message does not hold, leave the icon as
    // it was: false.
    bool ReadIcon(netkit::BitStream& stream);
    // The icon field alone; the bytes are replaced only when it is read whole.
    static bool ReadIconBytes(netkit::BitStream& stream, std::vector<uint8_t>& bytes);
    static void WriteIcon(netkit::BitStream& stream, const std::vector<uint8_t>& bytes);
    void SetIcon(std::vector<uint8_t> bytes);
    const std::vector<uint8_t>& GetIconBytes() const { return _icon; }
    // The icon's texture, made from the bytes on first use and cached under
    // "textures/icons/clan/<id>"; null without an icon or for bytes that are
    // no image. Needs the GL context.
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
    bool _iconTextureMade = false;
};

// The world manager's clans by their id.
class ClanTable {
public:
    // The clan of the id; null for an id that names none.
    Clan* Find(int32_t clanId) const;
    // Stores the clan under its id, unless one of the same id and name is
    // there (the new one is then dropped); returns the clan kept.
    Clan* Store(std::unique_ptr<Clan> clan);
    // Deletes every clan.
    void Clear();
    size_t Size() const { return _clans.size(); }

private:
    // Keyed rather than indexed: an id from the server never sizes the table.
    std::map<int32_t, std::unique_ptr<Clan>> _clans;
};

// Message 134: id (compressed 32-bit), name, icon; logged and stored in the
// clan table. False when the message ended early or the id is not positive.
bool ReadClanOuter(ClanTable& clans, netkit::BitStream& stream);
// Message 135 for a clan already in the table: the member list, the value,
// the war and union lists, each replaced. False, with no change, when the
// message ended early or the clan is unknown.
bool ReadClanInner(ClanTable& clans, netkit::BitStream& stream);

// The object model's view of the table: a clan's name and picture, and its
// wars and unions. The table must outlive the lookup's use.
ClanLookup MakeClanLookup(ClanTable& clans);
