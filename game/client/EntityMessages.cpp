/*
 * Reads and writes the bodies of the server's entity messages and the client's walk and weapon
 * requests, one record per message id. Every Read first resets the record to its defaults, then
 * reads the fields in the same order that the matching Write writes them after the id byte. A
 * chain of && stops at the first short read, so the fields before it keep what was read and the
 * rest stay zero. Templates shared by several ids are instantiated here for each id.
 * AddressedEntityId reads only the leading entity id of the most frequent messages.
 */
#include "game/client/EntityMessages.h"

#include "game/base/BitStreamStrings.h"
#include "game/client/MessageFields.h"
#include "game/client/MessageIds.h"

#include "netkit/BitStream.h"

// One compressed id is the whole body, so a body that is too short leaves entityId at 0 and
// returns false.
template <uint8_t Id>
bool EntityRefMessage<Id>::Read(netkit::BitStream& stream)
{
    *this = {};
    return stream.ReadCompressed(entityId);
}

template <uint8_t Id>
void EntityRefMessage<Id>::Write(netkit::BitStream& stream) const
{
    // The id byte goes first because each Read is handed the stream already past it.
    stream.Write(kId);
    stream.WriteCompressed(entityId);
}

// The template bodies exist only in this file, so each id used elsewhere needs its own
// instantiation here, or the build fails at link time.
template struct EntityRefMessage<102>;
template struct EntityRefMessage<107>;
template struct EntityRefMessage<109>;
template struct EntityRefMessage<110>;
// The requests of the same form (RequestRecords.h).
template struct EntityRefMessage<kMsgBuyBody>;
template struct EntityRefMessage<kMsgChangeBody>;
template struct EntityRefMessage<kMsgSellRobot>;
template struct EntityRefMessage<120>;
template struct EntityRefMessage<121>;

bool EnteredGameMessage::Read(netkit::BitStream& stream)
{
    *this = {};
    return stream.ReadCompressed(heroId);
}

void EnteredGameMessage::Write(netkit::BitStream& stream) const
{
    stream.Write(kId);
    stream.WriteCompressed(heroId);
}

bool EntityCreatedMessage::Read(netkit::BitStream& stream)
{
    *this = {};
    // If the body holds only the server id, the read stops there and prototypeId stays 0.
    return stream.ReadCompressed(serverId) && stream.ReadCompressed(prototypeId);
}

void EntityCreatedMessage::Write(netkit::BitStream& stream) const
{
    stream.Write(kId);
    stream.WriteCompressed(serverId);
    stream.WriteCompressed(prototypeId);
}

bool EntityChangedMessage::Read(netkit::BitStream& stream)
{
    *this = {};
    return stream.ReadCompressed(entityId);
}

// The masks are always written, even when fields is null. In that case the message ends right
// after them.
void EntityChangedMessage::Write(netkit::BitStream& stream, uint32_t firstMask, uint32_t secondMask,
                                 const netkit::BitStream* fields) const
{
    stream.Write(kId);
    stream.WriteCompressed(entityId);
    stream.WriteCompressed(firstMask);
    stream.WriteCompressed(secondMask);
    if (!fields)
        return;
    // Reading moves the read pointer, and fields is const, so the bits are read from a rewound
    // copy instead.
    netkit::BitStream copy(*fields);
    copy.ResetReadPointer();
    // The bits are moved in chunks of at most 8, so a field stream whose length is not a whole
    // number of bytes is appended exactly. For example, 19 bits go as 8, 8 and 3.
    for (uint32_t bits = copy.GetNumberOfBitsUsed(); bits > 0;) {
        uint8_t chunk = 0;
        const uint32_t count = bits < 8 ? bits : 8;
        copy.ReadBits(&chunk, count);
        stream.WriteBits(&chunk, count);
        bits -= count;
    }
}

bool RobotWalkRequest::Read(netkit::BitStream& stream)
{
    *this = {};
    // The 4-bit direction is read into a full byte. Only the value kToCell (8) is followed by a
    // cell.
    if (!stream.ReadBits(&direction, 4))
        return false;
    // Any other direction ends the body, and both cell coordinates stay 0.
    if (direction != kToCell)
        return true;
    return stream.ReadCompressed(cellX) && stream.ReadCompressed(cellY);
}

void RobotWalkRequest::Write(netkit::BitStream& stream) const
{
    stream.Write(kId);
    // Masking to 4 bits makes the written bits and the kToCell test agree. For example, direction
    // 0x18 is written as 8 and is then followed by the cell.
    const uint8_t bits = direction & 0xF;
    stream.WriteBits(&bits, 4);
    if (bits != kToCell)
        return;
    stream.WriteCompressed(cellX);
    stream.WriteCompressed(cellY);
}

bool UseWeaponRequest::Read(netkit::BitStream& stream)
{
    *this = {};
    return stream.ReadCompressed(targetId) && stream.Read(secondWeapon);
}

void UseWeaponRequest::Write(netkit::BitStream& stream) const
{
    stream.Write(kId);
    stream.WriteCompressed(targetId);
    stream.Write(secondWeapon);
}

bool RobotWalkMessage::Read(netkit::BitStream& stream)
{
    *this = {};
    return stream.ReadCompressed(entityId) && stream.ReadBits(&direction, 4) && ReadCompressedSigned(stream, speed);
}

void RobotWalkMessage::Write(netkit::BitStream& stream) const
{
    stream.Write(kId);
    stream.WriteCompressed(entityId);
    const uint8_t bits = direction & 0xF;
    stream.WriteBits(&bits, 4);
    WriteCompressedSigned(stream, speed);
}

bool WeaponUsedMessage::Read(netkit::BitStream& stream)
{
    *this = {};
    if (!stream.ReadCompressed(shooterId))
        return false;
    // The side bit is on the wire only when there is a shooter; Write below follows the same rule.
    if (shooterId != 0 && !stream.Read(side))
        return false;
    // targetZ travels as the 16 bits of an unsigned compressed number. Reading 65535 gives -1
    // here, and Write casts it back the other way.
    uint16_t z = 0;
    if (!ReadCompressedSigned(stream, targetX) || !ReadCompressedSigned(stream, targetY) || !stream.ReadCompressed(z))
        return false;
    targetZ = static_cast<int16_t>(z);
    return stream.ReadCompressed(weaponPrototypeId);
}

void WeaponUsedMessage::Write(netkit::BitStream& stream) const
{
    stream.Write(kId);
    stream.WriteCompressed(shooterId);
    if (shooterId != 0)
        stream.Write(side);
    WriteCompressedSigned(stream, targetX);
    WriteCompressedSigned(stream, targetY);
    stream.WriteCompressed(static_cast<uint16_t>(targetZ));
    stream.WriteCompressed(weaponPrototypeId);
}

bool EntityReplacedMessage::Read(netkit::BitStream& stream)
{
    *this = {};
    // A place that the message leaves out is nowhere until it is read.
    place.kind = 0;
    place.slot = ItemPlace::kAnySlot;
    place.container = ItemPlace::kNoContainer;
    // The entity id comes before the place. If the body ends after the id, the place keeps the
    // defaults set just above.
    return stream.ReadCompressed(entityId) && place.Read(stream);
}

void EntityReplacedMessage::Write(netkit::BitStream& stream) const
{
    stream.Write(kId);
    stream.WriteCompressed(entityId);
    place.Write(stream);
}

bool MoveConfirmMessage::Read(netkit::BitStream& stream)
{
    *this = {};
    return stream.ReadCompressed(cellX) && stream.ReadCompressed(cellY);
}

void MoveConfirmMessage::Write(netkit::BitStream& stream) const
{
    stream.Write(kId);
    stream.WriteCompressed(cellX);
    stream.WriteCompressed(cellY);
}

bool MoveRejectMessage::Read(netkit::BitStream& stream)
{
    *this = {};
    if (!stream.Read(hasTarget))
        return false;
    return !hasTarget || (stream.ReadCompressed(cellX) && stream.ReadCompressed(cellY));
}

void MoveRejectMessage::Write(netkit::BitStream& stream) const
{
    stream.Write(kId);
    stream.Write(hasTarget);
    if (!hasTarget)
        return;
    stream.WriteCompressed(cellX);
    stream.WriteCompressed(cellY);
}

bool ObjectMovedMessage::Read(netkit::BitStream& stream)
{
    *this = {};
    return stream.ReadCompressed(entityId) && stream.Read(cellX) && stream.Read(cellY);
}

void ObjectMovedMessage::Write(netkit::BitStream& stream) const
{
    stream.Write(kId);
    stream.WriteCompressed(entityId);
    stream.Write(cellX);
    stream.Write(cellY);
}

template <uint8_t Id>
bool WeaponRefMessage<Id>::Read(netkit::BitStream& stream)
{
    *this = {};
    if (!stream.ReadCompressed(itemId))
        return false;
    // The side bit follows only item id 0. A nonzero id, for example 5, ends the body successfully
    // without reading a side.
    return itemId != 0 || stream.Read(side);
}

template <uint8_t Id>
void WeaponRefMessage<Id>::Write(netkit::BitStream& stream) const
{
    stream.Write(kId);
    stream.WriteCompressed(itemId);
    // Mirrors Read: the side bit is written only for id 0.
    if (itemId == 0)
        stream.Write(side);
}

template struct WeaponRefMessage<118>;
template struct WeaponRefMessage<122>;

bool RobotTeleportMessage::Read(netkit::BitStream& stream)
{
    *this = {};
    // The world name is a length-prefixed string that sits between the id and the two plain
    // floats, so the order here must match Write exactly.
    return stream.ReadCompressed(entityId) && BitStreamReadString(stream, worldName) && stream.Read(startX)
           && stream.Read(startY);
}

void RobotTeleportMessage::Write(netkit::BitStream& stream) const
{
    stream.Write(kId);
    stream.WriteCompressed(entityId);
    BitStreamWriteString(stream, worldName);
    stream.Write(startX);
    stream.Write(startY);
}

template <uint8_t Id>
bool ModifierChangeMessage<Id>::Read(netkit::BitStream& stream)
{
    *this = {};
    // levels is a byte but is still read compressed, like the two ids around it.
    return stream.ReadCompressed(modifierId) && stream.ReadCompressed(levels) && stream.ReadCompressed(itemId);
}

template <uint8_t Id>
void ModifierChangeMessage<Id>::Write(netkit::BitStream& stream) const
{
    stream.Write(kId);
    stream.WriteCompressed(modifierId);
    stream.WriteCompressed(levels);
    stream.WriteCompressed(itemId);
}

// Inserted and erased modifiers share one layout and differ only in the id byte.
template struct ModifierChangeMessage<129>;
template struct ModifierChangeMessage<130>;

bool RobotStateChangedMessage::Read(netkit::BitStream& stream)
{
    *this = {};
    return stream.ReadCompressed(entityId) && stream.ReadCompressed(stateKind) && stream.ReadCompressed(duration);
}

void RobotStateChangedMessage::Write(netkit::BitStream& stream) const
{
    stream.Write(kId);
    stream.WriteCompressed(entityId);
    stream.WriteCompressed(stateKind);
    stream.WriteCompressed(duration);
}

bool VariableChangedMessage::Read(netkit::BitStream& stream)
{
    *this = {};
    return stream.ReadCompressed(entityId) && stream.ReadCompressed(nameHash) && ReadCompressedSigned(stream, value);
}

void VariableChangedMessage::Write(netkit::BitStream& stream) const
{
    stream.Write(kId);
    stream.WriteCompressed(entityId);
    stream.WriteCompressed(nameHash);
    WriteCompressedSigned(stream, value);
}

uint32_t AddressedEntityId(uint8_t id, netkit::BitStream& stream)
{
    // Each listed id's Read starts with a compressed entity id, so reading it the same way here
    // yields the id the handler will see.
    switch (id) {
    case EntityDeletedMessage::kId:
    case EntityChangedMessage::kId:
    case RobotWalkMessage::kId:
    case ObjectMovedMessage::kId:
    case RobotStateChangedMessage::kId:
    case VariableChangedMessage::kId: {
        // Each of their readers takes the entity id first; the rest is not
        // needed here.
        uint32_t entityId = 0;
        // A body too short for the id gives 0, the same value that unlisted ids give.
        return stream.ReadCompressed(entityId) ? entityId : 0;
    }
    default:
        return 0;
    }
}
