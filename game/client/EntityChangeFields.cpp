/*
 * Applies an entity-change message to an entity. Two compressed bit masks say which fields follow,
 * and the fields are read in the order of the kFirst and kSecond tables, not in bit order. Each
 * table row gives the mask bit, the value's encoding and where the value goes; rows with a text
 * key also post a chat line with the change. First-mask numbers go to the entity's parameters and
 * second-mask numbers to its base parameters. Reading stops at the first failed field, and the
 * entity's changes are flushed whether or not the read completed.
 */
#include "game/client/EntityChangeFields.h"

#include "game/base/FormatChecked.h"
#include "game/base/BitStreamStrings.h"
#include "game/client/Client.h"
#include "game/model/Location.h"
#include "game/model/Person.h"
#include "game/model/Quest.h"
#include "game/model/Robot.h"

#include "netkit/BitStream.h"

namespace EntityChangeFields {

namespace {

using enum Encoding;
using enum Target;

// Row order is the wire order. For example, name (0x1) is read before quest text, but param 0x2
// comes only after the stealth bit 0x40000000. Moving a row shifts every field read after it, even
// though the bits stay the same.
constexpr Field kFirst[] = {
    {0x1, kString, kName, nullptr},
    {0x4000000, kString, kQuestText, nullptr},
    {0x8000000, kString, kLocationText, nullptr},
    {0x40000000, kBit, kRobotStealth, nullptr},
    {0x2, kCompressed32, kParam, nullptr},
    {0x4, kPlain16, kParam, nullptr},
    {0x8, kPlain16, kParam, nullptr},
    {0x80, kPlainFloat, kParam, nullptr},
    {0x40, kPlainFloat, kParam, "chat_entity_changes_hero_experience"},
    {0x100, kRaw8, kParam, "chat_entity_changes_hero_params_points"},
    {0x200, kCompressed32Signed, kParam, nullptr},
    {0x400, kCompressed32Signed, kParam, "chat_entity_changes_hero_money"},
    {0x1000000, kCompressed32Signed, kParam, "chat_entity_changes_hero_money_1"},
    {0x800, kRaw8, kParam, "chat_entity_changes_heroskills_precision"},
    {0x1000, kRaw8, kParam, "chat_entity_changes_heroskills_extraction"},
    {0x2000, kRaw8, kParam, "chat_entity_changes_heroskills_trade"},
    {0x4000, kRaw8, kParam, "chat_entity_changes_heroskills_engineering"},
    {0x8000, kRaw8, kParam, "chat_entity_changes_heroskills_weapon"},
    {0x40000, kPlain16, kParam, "chat_entity_changes_heroskills_shield"},
    {0x80000, kPlain16, kParam, "chat_entity_changes_heroskills_armour"},
    {0x100000, kPlain16, kParam, "chat_entity_changes_heroskills_hold"},
    {0x200000, kPlain16, kParam, "chat_entity_changes_heroskills_energy"},
    {0x400000, kRaw8, kParam, "chat_entity_changes_hero_insurance"},
    {0x800000, kCompressed32, kParam, nullptr},
    {0x10, kPlainFloat, kParam, "chat_entity_changes_robot_speed"},
    {0x2000000, kRaw8, kParam, nullptr},
    {0x10000000, kCompressed32Signed, kParam, nullptr},
    {0x20000000, kCompressed32Signed, kParam, nullptr},
};

// These rows are applied with base set, so their values go to base parameters and their notices
// compare against the current base value.
constexpr Field kSecond[] = {
    {0x2, kPlainFloat, kParam, "chat_entity_changes_hero_nation_experience"},
    {0x4, kPlain32, kParam, nullptr},
    {0x8, kRaw8, kParam, nullptr},
    {0x10, kRaw8, kParam, nullptr},
    {0x20, kModelParts, kPersonModelParts, nullptr},
    {0x40, kPlainFloat, kParam, "chat_entity_changes_heroskills_missile"},
    {0x80, kPlainFloat, kParam, "chat_entity_changes_heroskills_bullet"},
    {0x100, kPlainFloat, kParam, "chat_entity_changes_heroskills_empp"},
    {0x200, kPlainFloat, kParam, "chat_entity_changes_heroskills_faser"},
    {0x400, kPlainFloat, kParam, "chat_entity_changes_heroskills_rk"},
    {0x800, kPlainFloat, kParam, "chat_entity_changes_heroskills_rkeng"},
    {0x1000, kPlainFloat, kParam, "chat_entity_changes_heroskills_howitzer"},
    {0x2000, kPlainFloat, kParam, "chat_entity_changes_heroskills_launcher"},
    {0x4000, kPlainFloat, kParam, "chat_entity_changes_heroskills_bulleteng"},
    {0x8000, kString, kRobotStatusText, nullptr},
};

// When this first-mask bit is present in a complete message, the inventory dialogs are refreshed
// after the flush.
constexpr uint32_t kStackAmount = 0x800000;

// A numeric field's value as the parameter receives it.
bool ReadNumber(netkit::BitStream& stream, Encoding encoding, double& value)
{
    switch (encoding) {
    case kCompressed32: {
        uint32_t number = 0;
        if (!stream.ReadCompressed(number))
            return false;
        value = number;
        return true;
    }
    case kCompressed32Signed: {
        uint32_t number = 0;
        if (!stream.ReadCompressed(number))
            return false;
        // The compressed 32 bits are reinterpreted as signed, so 0xFFFFFFFF becomes -1 before
        // widening to double.
        value = static_cast<int32_t>(number);
        return true;
    }
    case kPlain16: {
        uint16_t number = 0;
        if (!stream.Read(number))
            return false;
        value = number;
        return true;
    }
    case kPlain32: {
        uint32_t number = 0;
        if (!stream.Read(number))
            return false;
        value = number;
        return true;
    }
    case kRaw8: {
        uint8_t number = 0;
        if (!stream.Read(number))
            return false;
        value = number;
        return true;
    }
    case kPlainFloat: {
        float number = 0.0f;
        if (!stream.Read(number))
            return false;
        value = number;
        return true;
    }
    default:
        // A text or model encoding carries no number, so a row pairing one of them with kParam
        // fails the read.
        return false;
    }
}

void PostChangeNotice(Client& client, const char* key, int32_t change)
{
    ChatMessage notice(ChatMessage::kLine, 7, 0);
    // The localised text is a template; the change is only ever its argument.
    notice.text = FormatTemplate(client.dialogManager.GetLocalization().Get(key), change);
    client.interface.AddChatMessage(notice);
}

bool ApplyField(Client& client, netkit::BitStream& stream, Entity& entity, const Field& field, bool base)
{
    switch (field.target) {
    case kName:
    case kQuestText:
    case kLocationText:
    case kRobotStatusText: {
        std::string text;
        if (!BitStreamReadString(stream, text))
            return false;
        // The string is read for every text target first, so a status text for a non-robot is
        // still consumed and only its effect is skipped.
        if (field.target == kName) {
            entity.SetName(text);
            entity.AddChangeBits(field.bit);
        } else if (field.target == kQuestText) {
            static_cast<Quest&>(entity).SetText(text);
            entity.AddChangeBits(field.bit);
        } else if (field.target == kLocationText) {
            static_cast<Location&>(entity).SetText(text);
            entity.AddChangeBits(field.bit);
        } else if (entity.IsRobot()) {
            static_cast<Robot&>(entity).SetStatusText(text);
            entity.AddChangeBits2(field.bit);
        }
        return true;
    }
    case kRobotStealth: {
        bool stealth = false;
        if (!stream.Read(stealth))
            return false;
        // The stealth bit is consumed even for non-robots, which keeps later fields in step.
        if (entity.IsRobot()) {
            static_cast<Robot&>(entity).SetStealth(stealth);
            entity.AddChangeBits(field.bit);
        }
        return true;
    }
    case kPersonModelParts: {
        // Another kind still reads the parts, so that the fields after them
        // stay in step.
        if (!entity.IsA(Kind::kPerson)) {
            Person scratch;
            return scratch.ReadModelParts(stream);
        }
        auto& person = static_cast<Person&>(entity);
        if (!person.ReadModelParts(stream))
            return false;
        // The model is rebuilt from the new parts before the change bit is set.
        person.BuildModel(false);
        entity.AddChangeBits2(field.bit);
        return true;
    }
    case kParam:
        break;
    }

    double value = 0.0;
    if (!ReadNumber(stream, field.encoding, value))
        return false;
    // Only rows with a text key compare values. The difference new minus current goes through
    // Entity::ParamToInt, and a nonzero result is posted, so a drop gives a negative change.
    if (field.textKey) {
        const double current = base ? entity.GetBaseParam(field.bit) : entity.GetParam(field.bit);
        const int32_t change = Entity::ParamToInt(value - current);
        if (change != 0)
            PostChangeNotice(client, field.textKey, change);
    }
    // The value is stored whether or not a notice was posted. The notice reads the current value,
    // so it has to come before this set.
    if (base)
        entity.SetBaseParam(field.bit, value, true);
    else
        entity.SetParam(field.bit, value, true);
    return true;
}

bool Applies(const Entity& entity, const Field& field)
{
    // For entities of other kinds, quest and location texts are skipped without reading their
    // strings from the stream.
    if (field.target == kQuestText)
        return entity.IsA(Kind::kQuest);
    if (field.target == kLocationText)
        return entity.IsLocation();
    return true;
}

} // namespace

std::span<const Field> FirstMaskFields()
{
    return kFirst;
}

std::span<const Field> SecondMaskFields()
{
    return kSecond;
}

} // namespace EntityChangeFields

bool MakeEntityChangeChatTexts(Client& client, netkit::BitStream& stream, Entity& entity)
{
    using namespace EntityChangeFields;
    uint32_t first = 0;
    uint32_t second = 0;
    // Both masks must read before any field; a failure here goes straight to the flush.
    bool complete = stream.ReadCompressed(first) && stream.ReadCompressed(second);
    if (complete) {
        for (const Field& field : FirstMaskFields()) {
            // First-mask fields pass through Applies, but second-mask fields below do not.
            if ((first & field.bit) && Applies(entity, field) && !ApplyField(client, stream, entity, field, false)) {
                complete = false;
                break;
            }
        }
    }
    if (complete) {
        for (const Field& field : SecondMaskFields()) {
            if ((second & field.bit) && !ApplyField(client, stream, entity, field, true)) {
                complete = false;
                break;
            }
        }
    }
    // Flushed even after a failed read, so fields applied before the failure are flushed as well.
    entity.FlushChanges();
    // The refresh needs both a complete read and the stack amount bit. For example, first =
    // 0x800001 with every field read refreshes, but a failure in any field does not.
    if (complete && (first & kStackAmount))
        client.interface.RefreshInventoryDialogs();
    return complete;
}
