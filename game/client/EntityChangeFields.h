#pragma once

#include <cstdint>
#include <span>

class Client;
class Entity;

namespace netkit {
class BitStream;
}

// The fields of the "ent changed " message: two masks, then the fields of
// the set bits in the fixed order of the two tables below, each in its own
// encoding.
namespace EntityChangeFields {

enum class Encoding : uint8_t {
    kString,
    kBit,
    kCompressed32,
    kCompressed32Signed,
    kPlain16,
    kPlain32,
    kRaw8,
    kPlainFloat,
    kModelParts,
};

enum class Target : uint8_t {
    // Entity::SetParam (first mask) or Entity::SetBaseParam (second mask)
    // with the bit as the parameter.
    kParam,
    kName,
    kQuestText,
    kLocationText,
    kRobotStealth,
    kPersonModelParts,
    kRobotStatusText,
};

struct Field {
    uint32_t bit;
    Encoding encoding;
    Target target;
    // The localisation key of the chat notice of a change; null for none.
    const char* textKey;
};

// In wire order.
std::span<const Field> FirstMaskFields();
std::span<const Field> SecondMaskFields();

} // namespace EntityChangeFields

// Reads both masks and every present field, applies them to the entity,
// posts the change notices (channel 7) for fields with a text, flushes the
// entity's changes and, after a stack-amount change, refreshes the
// inventory screens. False when the message ended early; what was read
// before stays applied and is flushed.
bool MakeEntityChangeChatTexts(Client& client, netkit::BitStream& stream, Entity& entity);
