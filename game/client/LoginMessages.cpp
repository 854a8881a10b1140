/*
 * Serializes the login exchange's records to and from netkit bit streams. Each Write emits the
 * message id byte and then the body. Each Read starts after the id, resets the record, and returns
 * false at the first field it cannot read. The login response changes layout with its kind: a ban
 * carries minutes and a reason, and any other kind carries an optional text followed by a bit-led
 * list of entries. The hero response carries a world name and raw start-point bytes only when its
 * kind is ready, and MakeLoginDigest builds the lower-case MD5 hex digest that the login request
 * sends.
 */
#include "game/client/LoginMessages.h"

#include "game/base/BitStreamStrings.h"
#include "game/client/MessageFields.h"

#include "game/base/Md5.h"
#include "netkit/BitStream.h"

#include <cctype>
#include <cstring>

namespace {

void WriteId(netkit::BitStream& stream, uint8_t id)
{
    stream.WriteBits(&id, 8);
}

bool ReadByte(netkit::BitStream& stream, uint8_t& value)
{
    return stream.ReadBits(&value, 8);
}

} // namespace

bool LoginRequest::Read(netkit::BitStream& stream)
{
    *this = LoginRequest{};
    // The defaults are the protocol constants, so these fields are zeroed after the reset; a read
    // that fails early then leaves zeros rather than constants that were never received.
    versionByte = 0;
    versionNumber = 0;
    finalByte = 0;
    // The short-circuit order is the wire order, and the first failed field stops the chain,
    // leaving every later field at its cleared value.
    return ReadByte(stream, versionByte) && stream.Read(versionNumber) && BitStreamReadString(stream, login)
           && BitStreamReadString(stream, digest) && BitStreamReadString(stream, machineId)
           && ReadByte(stream, finalByte);
}

void LoginRequest::Write(netkit::BitStream& stream) const
{
    WriteId(stream, kMsgLoginRequest);
    // The version fields go out as stored, so a record that was read and written again carries the
    // received values, not the constants.
    stream.WriteBits(&versionByte, 8);
    stream.Write(versionNumber);
    BitStreamWriteString(stream, login);
    BitStreamWriteString(stream, digest);
    BitStreamWriteString(stream, machineId);
    stream.WriteBits(&finalByte, 8);
}

bool LoginResponse::Read(netkit::BitStream& stream)
{
    *this = LoginResponse{};
    // Kind, a second byte and a 16-bit value lead every response, whatever the kind.
    if (!ReadByte(stream, kind) || !ReadByte(stream, secondByte) || !stream.Read(value))
        return false;
    // A ban has no presence bit and no entries; only the compressed minutes and the reason follow.
    if (kind == kBanned) {
        uint32_t minutes = 0;
        if (!stream.ReadCompressed(minutes))
            return false;
        // The unsigned bits are reinterpreted, so minutes above INT32_MAX come out negative; Write
        // casts them back, so a round trip keeps the bits.
        number = static_cast<int32_t>(minutes);
        return BitStreamReadString(stream, secondText);
    }
    bool present = false;
    if (!stream.Read(present))
        return false;
    // A clear presence bit means neither text nor entries, and the response still counts as read
    // whole.
    if (!present)
        return true;
    if (!BitStreamReadString(stream, text))
        return false;
    // Each entry is appended only after all its fields are read, so a failure part-way drops that
    // entry and keeps the ones before it.
    return ReadBitLedList(stream, [&] {
        LoginResponseEntry entry;
        if (!stream.ReadCompressed(entry.type))
            return false;
        // Only types 0 and 1 carry an id on the wire; any other type leaves id at 0.
        if (LoginResponseEntry::HasId(entry.type)) {
            uint32_t id = 0;
            if (!stream.ReadCompressed(id))
                return false;
            entry.id = static_cast<int32_t>(id);
        }
        if (!BitStreamReadString(stream, entry.name) || !BitStreamReadString(stream, entry.secondText))
            return false;
        entries.push_back(std::move(entry));
        return true;
    });
}

void LoginResponse::Write(netkit::BitStream& stream) const
{
    WriteId(stream, kMsgLoginResponse);
    stream.WriteBits(&kind, 8);
    stream.WriteBits(&secondByte, 8);
    stream.Write(value);
    if (kind == kBanned) {
        stream.WriteCompressed(static_cast<uint32_t>(number));
        BitStreamWriteString(stream, secondText);
        return;
    }
    // Presence is derived rather than stored: an empty text with one entry still writes the bit,
    // then an empty string, then the entry.
    const bool present = !text.empty() || !entries.empty();
    stream.Write(present);
    if (!present)
        return;
    BitStreamWriteString(stream, text);
    // Each entry is led by a set bit and the list closes with a clear one, the layout
    // ReadBitLedList expects.
    for (const LoginResponseEntry& entry : entries) {
        stream.Write(true);
        stream.WriteCompressed(entry.type);
        if (LoginResponseEntry::HasId(entry.type))
            stream.WriteCompressed(static_cast<uint32_t>(entry.id));
        BitStreamWriteString(stream, entry.name);
        BitStreamWriteString(stream, entry.secondText);
    }
    stream.Write(false);
}

bool LoginHeroRequest::Read(netkit::BitStream& stream)
{
    *this = LoginHeroRequest{};
    return stream.ReadCompressed(type) && stream.ReadCompressed(id);
}

void LoginHeroRequest::Write(netkit::BitStream& stream) const
{
    WriteId(stream, kMsgLoginHero);
    stream.WriteCompressed(type);
    stream.WriteCompressed(id);
}

bool CreateHeroRequest::Read(netkit::BitStream& stream)
{
    *this = CreateHeroRequest{};
    return BitStreamReadString(stream, heroName) && ReadByte(stream, choice)
           && BitStreamReadString(stream, passwordDigest) && BitStreamReadString(stream, login) && stream.Read(flag);
}

void CreateHeroRequest::Write(netkit::BitStream& stream) const
{
    WriteId(stream, kMsgCreateHero);
    BitStreamWriteCString(stream, heroName.c_str());
    stream.WriteBits(&choice, 8);
    BitStreamWriteString(stream, passwordDigest);
    BitStreamWriteString(stream, login);
    stream.Write(flag);
}

float HeroResponse::StartX() const
{
    float x = 0.0f;
    // memcpy reads the float from the byte array without alignment or aliasing concerns, and the
    // bytes are taken as they stand, with no byte-order conversion.
    std::memcpy(&x, startPoint, sizeof x);
    return x;
}

float HeroResponse::StartY() const
{
    float y = 0.0f;
    // y sits at offset 4; the 32-bit value at offsets 8 to 11 has no getter and is reached only
    // through the raw bytes.
    std::memcpy(&y, startPoint + 4, sizeof y);
    return y;
}

void HeroResponse::SetStart(float x, float y, int32_t value)
{
    // All 12 bytes are overwritten, so nothing from an earlier start point survives.
    std::memcpy(startPoint, &x, 4);
    std::memcpy(startPoint + 4, &y, 4);
    std::memcpy(startPoint + 8, &value, 4);
}

bool HeroResponse::Read(netkit::BitStream& stream)
{
    // The caller sets id from the packet's first byte before Read, and this reset would otherwise
    // restore the default id.
    const uint8_t messageId = id;
    *this = HeroResponse{};
    id = messageId;
    if (!ReadByte(stream, kind))
        return false;
    // A kind other than ready has no body: the read succeeds after the kind alone, with the world
    // name empty and the start point zero.
    if (!Ready())
        return true;
    return BitStreamReadString(stream, worldName)
           && stream.Read(reinterpret_cast<char*>(startPoint), kStartPointBytes);
}

void HeroResponse::Write(netkit::BitStream& stream) const
{
    // The stored id is written rather than a fixed one, so one record type serves both
    // hero-response ids.
    WriteId(stream, id);
    stream.WriteBits(&kind, 8);
    if (!Ready())
        return;
    BitStreamWriteString(stream, worldName);
    stream.Write(reinterpret_cast<const char*>(startPoint), kStartPointBytes);
}

std::string MakeLoginDigest(const std::string& loginConstant, const std::string& passwordDigest,
                            const std::string& serverText)
{
    // The order of the concatenation is part of the digest: constant, then password digest, then
    // server text.
    const std::string salted = loginConstant + passwordDigest + serverText;
    std::string digest = Md5HexString(salted.data(), salted.size());
    // The hex text is forced to lower case, so the digest is lower case whatever case Md5HexString
    // produces.
    for (char& c : digest)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return digest;
}
