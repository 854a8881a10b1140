/*
 * Holds the clans the server describes: their members, wars and unions, and an icon decoded into a
 * cached texture, together with the id-keyed table that owns them. An icon goes from ReadIcon to
 * ReadIconBytes, which checks its size, then to SetIcon, which keeps the raw bytes but takes them
 * as the picture only once they decode. The texture cached under the clan's icon key is
 * re-initialised in place. ClanTable owns the clans in a map by id and shows them as slots counted
 * from 0; FindPlayerClan and MakeClanLookup read through the table.
 */
#include "game/world/Clan.h"

#include "game/base/LogWriter.h"
#include "game/base/BitStreamStrings.h"
#include "game/base/ClientLog.h"
#include "game/model/Robot.h"

#include "engine/renderer/Texture2D.h"
#include "engine/base/Director.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/TextureCache.h"

#include "netkit/BitStream.h"

#include <algorithm>

namespace {

// AddOnce keeps each id at most once in a list; RemoveAll drops every copy.
void AddOnce(std::vector<int32_t>& list, int32_t clanId)
{
    if (std::find(list.begin(), list.end(), clanId) == list.end())
        list.push_back(clanId);
}

void RemoveAll(std::vector<int32_t>& list, int32_t clanId)
{
    std::erase(list, clanId);
}

bool Contains(const std::vector<int32_t>& list, int32_t clanId)
{
    return std::find(list.begin(), list.end(), clanId) != list.end();
}

std::string IconKey(int32_t clanId)
{
    return "textures/icons/clan/" + std::to_string(clanId);
}

} // namespace

bool ClanMember::Read(netkit::BitStream& stream)
{
    *this = {};
    uint32_t readNumber = 0;
    bool isLeader = false;
    bool isOnline = false;
    if (!BitStreamReadString(stream, name) || !stream.ReadCompressed(readNumber) || !stream.Read(isLeader)
        || !stream.Read(isOnline))
        return false;
    // The number travels unsigned; the cast keeps its bit pattern, and Write casts it back the
    // same way.
    number = static_cast<int32_t>(readNumber);
    leader = isLeader ? 1 : 0;
    online = isOnline ? 1 : 0;
    return true;
}

void ClanMember::Write(netkit::BitStream& stream) const
{
    BitStreamWriteString(stream, name);
    stream.WriteCompressed(static_cast<uint32_t>(number));
    stream.Write(leader != 0);
    stream.Write(online != 0);
}

ClanMember* Clan::FindMember(const std::string& memberName) const
{
    for (const auto& member : members) {
        if (member->name == memberName)
            return member.get();
    }
    return nullptr;
}

bool Clan::RemoveMember(const std::string& memberName)
{
    // Only the first match is removed; later members of the same name remain.
    auto found = std::find_if(members.begin(), members.end(),
                              [&](const auto& member) { return member->name == memberName; });
    if (found == members.end())
        return false;
    members.erase(found);
    return true;
}

bool Clan::ReadIcon(netkit::BitStream& stream)
{
    std::vector<uint8_t> bytes;
    // SetIcon runs only when the whole field was read.
    return ReadIconBytes(stream, bytes) && SetIcon(std::move(bytes));
}

bool Clan::ReadIconBytes(netkit::BitStream& stream, std::vector<uint8_t>& bytes)
{
    uint32_t count = 0;
    if (!stream.Read(count))
        return false;
    // The count is checked before anything is allocated, so a large count in a message cannot
    // force a large buffer.
    if (count > kMaxIconBytes) {
        WriteLog(kClientLogFile, "Clan icon of %u bytes refused\n", count);
        return false;
    }
    std::vector<uint8_t> read(count);
    // A zero count gives empty bytes, which SetIcon then refuses.
    if (count != 0 && !stream.Read(reinterpret_cast<char*>(read.data()), count))
        return false;
    bytes = std::move(read);
    return true;
}

bool Clan::SetIcon(std::vector<uint8_t> bytes)
{
    // The raw bytes are kept even when they fail to decode, so GetIconBytes gives what was last
    // received while _picture keeps the last bytes that decoded.
    _icon = std::move(bytes);
    if (_icon.empty())
        return false;
    engine::Image decoded;
    if (!decoded.initWithImageData(_icon.data(), static_cast<ssize_t>(_icon.size())))
        return false;
    _picture = _icon;
    // The texture of the key takes the new picture in place, so that every
    // picture already showing it changes too.
    if (engine::Director* director = engine::Director::getInstanceIfExists(); director && director->getTextureCache())
        if (engine::Texture2D* texture = director->getTextureCache()->getTextureForKey(IconKey(id), false))
            texture->initWithImage(&decoded);
    return true;
}

void Clan::WriteIcon(netkit::BitStream& stream, const std::vector<uint8_t>& bytes)
{
    stream.Write(static_cast<uint32_t>(bytes.size()));
    if (!bytes.empty())
        stream.Write(reinterpret_cast<const char*>(bytes.data()), static_cast<uint32_t>(bytes.size()));
}

std::string Clan::GetIconName() const
{
    return _picture.empty() ? std::string() : IconKey(id);
}

engine::Texture2D* Clan::GetIconTexture()
{
    engine::Director* director = engine::Director::getInstanceIfExists();
    engine::TextureCache* cache = director ? director->getTextureCache() : nullptr;
    // No picture, or no director and so no texture cache, gives null.
    if (_picture.empty() || !cache)
        return nullptr;
    const std::string key = IconKey(id);
    // A cached texture is reused, so every caller shares one texture per clan id.
    if (engine::Texture2D* texture = cache->getTextureForKey(key, false))
        return texture;
    engine::Image image;
    if (!image.initWithImageData(_picture.data(), static_cast<ssize_t>(_picture.size())))
        return nullptr;
    // addImage stores the texture under the key, where later calls and SetIcon find it.
    return cache->addImage(&image, key);
}

void Clan::AddWar(int32_t clanId)
{
    AddOnce(wars, clanId);
}

void Clan::RemoveWar(int32_t clanId)
{
    RemoveAll(wars, clanId);
}

void Clan::AddUnion(int32_t clanId)
{
    AddOnce(unions, clanId);
}

void Clan::RemoveUnion(int32_t clanId)
{
    RemoveAll(unions, clanId);
}

bool Clan::IsAtWar(int32_t clanId) const
{
    return Contains(wars, clanId);
}

bool Clan::IsInUnion(int32_t clanId) const
{
    return Contains(unions, clanId);
}

Clan* ClanTable::Find(int32_t clanId) const
{
    // Id N lives in slot N - 1; ids of 0 or below give null without a lookup.
    return clanId > 0 ? At(static_cast<size_t>(clanId) - 1) : nullptr;
}

Clan* ClanTable::Store(std::unique_ptr<Clan> clan)
{
    // Bounding the id keeps Size, which follows the highest id, at most kMaxClanId.
    if (!clan || clan->id <= 0 || clan->id > kMaxClanId)
        return nullptr;
    std::unique_ptr<Clan>& held = _clans[clan->id];
    // The same name under the same id keeps the existing clan, with its members, icon and
    // observers, and drops the incoming one; another name replaces and destroys the old clan.
    if (!held || held->name != clan->name)
        held = std::move(clan);
    return held.get();
}

void ClanTable::Clear()
{
    _clans.clear();
}

Clan* ClanTable::At(size_t slot) const
{
    // Slot s holds id s + 1: slot 0 looks up id 1, and slot 999999 looks up kMaxClanId.
    if (slot >= static_cast<size_t>(kMaxClanId))
        return nullptr;
    const auto found = _clans.find(static_cast<int32_t>(slot) + 1);
    return found != _clans.end() ? found->second.get() : nullptr;
}

PlayerClan FindPlayerClan(const ClanTable& clans, const Entity* robot)
{
    PlayerClan found;
    if (!robot || robot->IsReleased())
        return found;
    // The clan parameter holds the clan id; 0 or a negative value finds no clan.
    Clan* clan = clans.Find(Entity::ParamToInt(robot->GetParam(Robot::kParamClan)));
    // A clan whose id became 0 was deleted by the server, so it is not reported.
    if (!clan || clan->id == 0)
        return found;
    found.clan = clan;
    // The member may be null when the robot's display name is not in the member list.
    found.member = clan->FindMember(robot->GetDisplayName());
    return found;
}

bool ClanNameIsValid(std::string_view name)
{
    constexpr std::string_view kMarks = "!#$()*+,-.:;<=>?@[]_{|}~";
    // The length counts bytes, and any non-ASCII byte also fails the character check below.
    if (name.size() < 2 || name.size() > 20)
        return false;
    for (const char c : name) {
        // Explicit ranges rather than isalnum keep the check the same whatever the locale.
        const bool alphanumeric = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!alphanumeric && kMarks.find(c) == std::string_view::npos)
            return false;
    }
    return true;
}

ClanLookup MakeClanLookup(ClanTable& clans)
{
    ClanLookup lookup;
    lookup.describe = [&clans](int32_t clanId, std::string& name, engine::Texture2D*& picture) {
        Clan* clan = clans.Find(clanId);
        // Deleted clans (id 0) report nothing, the same as in FindPlayerClan.
        if (!clan || clan->id == 0)
            return false;
        name = clan->name;
        // The picture may be null when the clan has no icon or there is no texture cache.
        picture = clan->GetIconTexture();
        return true;
    };
    lookup.isAtWar = [&clans](int32_t clanId, int32_t otherId) {
        const Clan* clan = clans.Find(clanId);
        // An unknown clan counts as neither at war nor in union with anyone.
        return clan && clan->IsAtWar(otherId);
    };
    lookup.isInUnion = [&clans](int32_t clanId, int32_t otherId) {
        const Clan* clan = clans.Find(clanId);
        return clan && clan->IsInUnion(otherId);
    };
    return lookup;
}
