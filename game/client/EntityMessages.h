#pragma once

#include "game/model/ItemPlace.h"

#include <cstdint>
#include <string>

namespace netkit {
class BitStream;
}

// The server's entity updates, one record per message: Read takes the body
// after the id byte (false on a failed or short read; the fields start at
// zero), Write writes the id byte and the body. An entity is its server id,
// compressed 32-bit.

// The messages that carry an entity id and nothing else.
template <uint8_t Id>
struct EntityRefMessage {
    static constexpr uint8_t kId = Id;
    uint32_t entityId = 0;
    bool Read(netkit::BitStream& stream);
    void Write(netkit::BitStream& stream) const;
};
using EntityDeletedMessage = EntityRefMessage<102>;
using EntityDeathMessage = EntityRefMessage<107>;
using TeleportNotifyMessage = EntityRefMessage<120>;
using TeleportHomeNotifyMessage = EntityRefMessage<121>;
using ContainerAttachedMessage = EntityRefMessage<109>;
using ContainerDetachedMessage = EntityRefMessage<110>;

// 100: the hero's id; the game settings follow (GameSettings::ReadFromStream).
struct EnteredGameMessage {
    static constexpr uint8_t kId = 100;
    uint32_t heroId = 0;
    bool Read(netkit::BitStream& stream);
    void Write(netkit::BitStream& stream) const;
};

// 101: the new entity's server and prototype ids; its state follows, read
// by the entity itself (Entity::ReadFromStream).
struct EntityCreatedMessage {
    static constexpr uint8_t kId = 101;
    uint32_t serverId = 0;
    uint32_t prototypeId = 0;
    bool Read(netkit::BitStream& stream);
    void Write(netkit::BitStream& stream) const;
};

// 103: the entity; the two masks and the fields follow, read against the
// entity (EntityChangeFields.h). Write appends the masks and the fields
// given as a stream of their own.
struct EntityChangedMessage {
    static constexpr uint8_t kId = 103;
    uint32_t entityId = 0;
    bool Read(netkit::BitStream& stream);
    void Write(netkit::BitStream& stream, uint32_t firstMask, uint32_t secondMask,
               const netkit::BitStream* fields) const;
};

// 104: one step of a robot: direction 0 to 7 (8 to 15 stay in the cell) in
// 4 bits, speed.
struct RobotWalkMessage {
    static constexpr uint8_t kId = 104;
    uint32_t entityId = 0;
    uint8_t direction = 0;
    int32_t speed = 0;
    bool Read(netkit::BitStream& stream);
    void Write(netkit::BitStream& stream) const;
};

// 201, a request: one step in a grid direction (0 to 7) in 4 bits, or the
// code 8 followed by the target cell (two compressed 16-bit numbers).
struct RobotWalkRequest {
    static constexpr uint8_t kId = 201;
    static constexpr uint8_t kToCell = 8;
    uint8_t direction = 0;
    uint16_t cellX = 0;
    uint16_t cellY = 0;
    bool Read(netkit::BitStream& stream);
    void Write(netkit::BitStream& stream) const;
};

// 202, a request: the target's server id (compressed) and whether the
// weapon is the second one.
struct UseWeaponRequest {
    static constexpr uint8_t kId = 202;
    uint32_t targetId = 0;
    bool secondWeapon = false;
    bool Read(netkit::BitStream& stream);
    void Write(netkit::BitStream& stream) const;
};

// 105: a shot; the side bit only with a shooter.
struct WeaponUsedMessage {
    static constexpr uint8_t kId = 105;
    uint32_t shooterId = 0;
    bool side = false;
    int32_t targetX = 0;
    int32_t targetY = 0;
    int16_t targetZ = 0;
    uint32_t weaponPrototypeId = 0;
    bool Read(netkit::BitStream& stream);
    void Write(netkit::BitStream& stream) const;
};

// 108: the entity and its new place (ItemPlace::Read: the container as a
// server id).
struct EntityReplacedMessage {
    static constexpr uint8_t kId = 108;
    uint32_t entityId = 0;
    ItemPlace place;
    bool Read(netkit::BitStream& stream);
    void Write(netkit::BitStream& stream) const;
};

// 115: the confirmed cell of a move request.
struct MoveConfirmMessage {
    static constexpr uint8_t kId = 115;
    uint16_t cellX = 0;
    uint16_t cellY = 0;
    bool Read(netkit::BitStream& stream);
    void Write(netkit::BitStream& stream) const;
};

// 116: a refused move, with the cell the server offers instead when the bit
// says so.
struct MoveRejectMessage {
    static constexpr uint8_t kId = 116;
    bool hasTarget = false;
    uint16_t cellX = 0;
    uint16_t cellY = 0;
    bool Read(netkit::BitStream& stream);
    void Write(netkit::BitStream& stream) const;
};

// 117: an object placed in the centre of a layer-grid cell.
struct ObjectMovedMessage {
    static constexpr uint8_t kId = 117;
    uint32_t entityId = 0;
    uint16_t cellX = 0;
    uint16_t cellY = 0;
    bool Read(netkit::BitStream& stream);
    void Write(netkit::BitStream& stream) const;
};

// 118 and 122: a weapon by item id; id 0 names the player's robot's weapon
// of a side instead.
template <uint8_t Id>
struct WeaponRefMessage {
    static constexpr uint8_t kId = Id;
    uint32_t itemId = 0;
    bool side = false;
    bool Read(netkit::BitStream& stream);
    void Write(netkit::BitStream& stream) const;
};
using WeaponReloadedMessage = WeaponRefMessage<118>;
using AttackConfirmMessage = WeaponRefMessage<122>;

// 119: a robot leaves for another world.
struct RobotTeleportMessage {
    static constexpr uint8_t kId = 119;
    uint32_t entityId = 0;
    std::string worldName;
    float startX = 0.0f;
    float startY = 0.0f;
    bool Read(netkit::BitStream& stream);
    void Write(netkit::BitStream& stream) const;
};

// 129 and 130: a modifier of an item gained or lost.
template <uint8_t Id>
struct ModifierChangeMessage {
    static constexpr uint8_t kId = Id;
    uint16_t modifierId = 0;
    uint8_t levels = 0;
    uint32_t itemId = 0;
    bool Read(netkit::BitStream& stream);
    void Write(netkit::BitStream& stream) const;
};
using ModifierInsertedMessage = ModifierChangeMessage<129>;
using ModifierErasedMessage = ModifierChangeMessage<130>;

// 133: a robot's timed state begins or ends.
struct RobotStateChangedMessage {
    static constexpr uint8_t kId = 133;
    uint32_t entityId = 0;
    uint32_t stateKind = 0;
    uint32_t duration = 0;
    bool Read(netkit::BitStream& stream);
    void Write(netkit::BitStream& stream) const;
};

// 149: a variable of an active (by the CRC-32 of its name); 0 removes it.
struct VariableChangedMessage {
    static constexpr uint8_t kId = 149;
    uint32_t entityId = 0;
    uint32_t nameHash = 0;
    int32_t value = 0;
    bool Read(netkit::BitStream& stream);
    void Write(netkit::BitStream& stream) const;
};

// The server id of the entity a message of an id that comes by the thousand
// (deletes, changes, walks, moves, state and variable changes) is about, as
// its reader reads it from the body; 0 for other ids and for a body too
// short to name one. Moves the stream's read pointer.
uint32_t AddressedEntityId(uint8_t id, netkit::BitStream& stream);
