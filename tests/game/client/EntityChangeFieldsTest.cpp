/*
 * Checks how MakeEntityChangeChatTexts decodes an entity change message. The message holds two
 * compressed masks, then one field for each set bit, in the order and encoding of the rows of
 * FirstMaskFields and SecondMaskFields. ParamEntity records every parameter write, so a test can
 * compare the writes with what it put on the wire. The fixture's Chat() collects the notices
 * posted, and Localise supplies their formats. A marker byte after the last field shows that the
 * reader took exactly the fields. The robot tests check that pending change bits are flushed to
 * observers even on an empty or truncated message.
 */
#include "game/client/EntityChangeFields.h"
#include "game/model/Entity.h"
#include "game/model/Hero.h"
#include "game/model/Person.h"
#include "game/model/Robot.h"
#include "tests/game/client/ServerUpdateFixture.h"
#include "tests/support/RecordingObserver.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace game::testing;
using EntityChangeFields::Encoding;
using EntityChangeFields::Field;
using EntityChangeFields::Target;

// An entity that keeps every parameter it is given, in the order given.
class ParamEntity : public Entity {
public:
    // One recorded write: base is true for SetBaseParam and false for SetParam. The defaulted ==
    // lets whole vectors of writes be compared with EXPECT_EQ.
    struct Set {
        bool base;
        uint32_t parameter;
        double value;
        bool operator==(const Set&) const = default;
    };

    // Reads answer with the last value written, so the decoder sees an old value to measure a
    // change against. A parameter never written reads as 0.
    double GetParam(uint32_t parameter) const override { return Find(false, parameter); }
    double GetBaseParam(uint32_t parameter) const override { return Find(true, parameter); }
    // notify is ignored. Every call appends, so repeated writes to one parameter all stay in the
    // log in call order.
    void SetParam(uint32_t parameter, double value, bool notify) override { sets.push_back({false, parameter, value}); }
    void SetBaseParam(uint32_t parameter, double value, bool notify) override
    {
        sets.push_back({true, parameter, value});
    }

    // Public so tests can inspect it and clear it between setup writes and the message under test.
    std::vector<Set> sets;

private:
    // Scans from the newest write, so a later write to the same parameter shadows earlier ones. No
    // match gives 0.0, which makes a fresh entity's change equal to the value received.
    double Find(bool base, uint32_t parameter) const
    {
        for (auto it = sets.rbegin(); it != sets.rend(); ++it) {
            if (it->base == base && it->parameter == parameter)
                return it->value;
        }
        return 0.0;
    }
};

// A value in the field's encoding and the number the target receives.
double WriteSample(netkit::BitStream& out, Encoding encoding)
{
    // Where the encoding has a range, each sample lies above the signed range of the same width.
    // For example, 3000000000 exceeds the int32 maximum and 250 exceeds the int8 maximum. A read
    // through a narrower or signed type would therefore give a different number.
    switch (encoding) {
    case Encoding::kCompressed32:
        out.WriteCompressed(uint32_t{3000000000u});
        return 3000000000.0;
    case Encoding::kCompressed32Signed:
        // The signed encoding travels as the two's-complement bit pattern in a uint32_t, and the
        // target must receive -1234.
        out.WriteCompressed(static_cast<uint32_t>(-1234));
        return -1234.0;
    case Encoding::kPlain16:
        out.Write(uint16_t{65000});
        return 65000.0;
    case Encoding::kPlain32:
        out.Write(uint32_t{4000000000u});
        return 4000000000.0;
    case Encoding::kRaw8:
        out.Write(uint8_t{250});
        return 250.0;
    case Encoding::kPlainFloat:
        out.Write(2.5f);
        return 2.5;
    // Text, flag and model-part encodings carry no number. A kParam row with such an encoding
    // fails the test here.
    default:
        ADD_FAILURE() << "not a number";
        return 0.0;
    }
}

using ChangeFields = ServerUpdateTest;

// For each kParam row of both tables, this builds a message with only that row's bit set in its
// own mask and 0 in the other. Exactly one field is then decoded per message.
TEST_F(ChangeFields, EveryParameterFieldOfBothTablesReadsItsEncodingIntoItsParameter)
{
    for (const bool second : {false, true}) {
        const auto fields = second ? EntityChangeFields::SecondMaskFields() : EntityChangeFields::FirstMaskFields();
        for (const Field& field : fields) {
            if (field.target != Target::kParam)
                continue;
            netkit::BitStream message;
            // The first mask is always written before the second. second picks which of the two
            // carries the row's bit.
            message.WriteCompressed(second ? 0u : field.bit);
            message.WriteCompressed(second ? field.bit : 0u);
            const double expected = WriteSample(message, field.encoding);
            // A marker after the field: it must be the next thing read.
            message.Write(uint8_t{0x5A});
            // A fresh entity per row makes the decoded write the only entry in sets, and makes the
            // old value 0.
            ParamEntity entity;
            // Cleared per row, so the size checked below counts only this row's notice.
            Chat().clear();
            ASSERT_TRUE(MakeEntityChangeChatTexts(*client, message, entity)) << std::hex << field.bit;
            ASSERT_EQ(entity.sets.size(), 1u) << std::hex << field.bit;
            // The base flag equals second: second-mask rows must arrive through SetBaseParam and
            // first-mask rows through SetParam.
            EXPECT_EQ(entity.sets[0], (ParamEntity::Set{second, field.bit, expected})) << std::hex << field.bit;
            uint8_t marker = 0;
            EXPECT_TRUE(message.Read(marker));
            EXPECT_EQ(marker, 0x5A) << std::hex << field.bit;
            // A change from 0 posts its notice exactly for the fields with a text.
            EXPECT_EQ(Chat().size(), field.textKey ? 1u : 0u) << std::hex << field.bit;
        }
    }
    // The table's own rows: the order and encodings of the texts and flags.
    const auto first = EntityChangeFields::FirstMaskFields();
    // The tables are in wire order, not bit order. first[23] is 0x800000 even though lower bits
    // such as 0x10 come after it, matching row 23 of the next test.
    ASSERT_EQ(first.size(), 28u);
    EXPECT_EQ(first[0].bit, 0x1u);
    EXPECT_EQ(first[3].encoding, Encoding::kBit);
    EXPECT_EQ(first[23].bit, 0x800000u);
    EXPECT_EQ(first[27].bit, 0x20000000u);
    const auto second = EntityChangeFields::SecondMaskFields();
    ASSERT_EQ(second.size(), 15u);
    EXPECT_EQ(second[4].target, Target::kPersonModelParts);
    EXPECT_EQ(second[14].target, Target::kRobotStatusText);
}

// Every field of both masks at once, written row by row in the wire order
// and the encodings the protocol gives: each parameter receives its own
// value, each notice names its own key, and nothing is left unread.
TEST_F(ChangeFields, AllFieldsOfBothMasksReadInWireOrder)
{
    // Mirrors one table row: which mask, its bit, its encoding and the notice key, if any.
    struct Row {
        bool second;
        uint32_t bit;
        Encoding encoding;
        const char* textKey;
    };
    // The rows follow the wire order the decoder reads. For example, 0x4000000 and 0x8000000
    // follow 0x1 directly, and 0x10 comes near the end of the first mask.
    const Row rows[] = {
        {false, 0x1, Encoding::kString, nullptr},
        {false, 0x4000000, Encoding::kString, nullptr}, // a quest's only
        {false, 0x8000000, Encoding::kString, nullptr}, // a location's only
        {false, 0x40000000, Encoding::kBit, nullptr},
        {false, 0x2, Encoding::kCompressed32, nullptr},
        {false, 0x4, Encoding::kPlain16, nullptr},
        {false, 0x8, Encoding::kPlain16, nullptr},
        {false, 0x80, Encoding::kPlainFloat, nullptr},
        {false, 0x40, Encoding::kPlainFloat, "chat_entity_changes_hero_experience"},
        {false, 0x100, Encoding::kRaw8, "chat_entity_changes_hero_params_points"},
        {false, 0x200, Encoding::kCompressed32Signed, nullptr},
        {false, 0x400, Encoding::kCompressed32Signed, "chat_entity_changes_hero_money"},
        {false, 0x1000000, Encoding::kCompressed32Signed, "chat_entity_changes_hero_money_1"},
        {false, 0x800, Encoding::kRaw8, "chat_entity_changes_heroskills_precision"},
        {false, 0x1000, Encoding::kRaw8, "chat_entity_changes_heroskills_extraction"},
        {false, 0x2000, Encoding::kRaw8, "chat_entity_changes_heroskills_trade"},
        {false, 0x4000, Encoding::kRaw8, "chat_entity_changes_heroskills_engineering"},
        {false, 0x8000, Encoding::kRaw8, "chat_entity_changes_heroskills_weapon"},
        {false, 0x40000, Encoding::kPlain16, "chat_entity_changes_heroskills_shield"},
        {false, 0x80000, Encoding::kPlain16, "chat_entity_changes_heroskills_armour"},
        {false, 0x100000, Encoding::kPlain16, "chat_entity_changes_heroskills_hold"},
        {false, 0x200000, Encoding::kPlain16, "chat_entity_changes_heroskills_energy"},
        {false, 0x400000, Encoding::kRaw8, "chat_entity_changes_hero_insurance"},
        {false, 0x800000, Encoding::kCompressed32, nullptr},
        {false, 0x10, Encoding::kPlainFloat, "chat_entity_changes_robot_speed"},
        {false, 0x2000000, Encoding::kRaw8, nullptr},
        {false, 0x10000000, Encoding::kCompressed32Signed, nullptr},
        {false, 0x20000000, Encoding::kCompressed32Signed, nullptr},
        {true, 0x2, Encoding::kPlainFloat, "chat_entity_changes_hero_nation_experience"},
        {true, 0x4, Encoding::kPlain32, nullptr},
        {true, 0x8, Encoding::kRaw8, nullptr},
        {true, 0x10, Encoding::kRaw8, nullptr},
        {true, 0x20, Encoding::kModelParts, nullptr},
        {true, 0x40, Encoding::kPlainFloat, "chat_entity_changes_heroskills_missile"},
        {true, 0x80, Encoding::kPlainFloat, "chat_entity_changes_heroskills_bullet"},
        {true, 0x100, Encoding::kPlainFloat, "chat_entity_changes_heroskills_empp"},
        {true, 0x200, Encoding::kPlainFloat, "chat_entity_changes_heroskills_faser"},
        {true, 0x400, Encoding::kPlainFloat, "chat_entity_changes_heroskills_rk"},
        {true, 0x800, Encoding::kPlainFloat, "chat_entity_changes_heroskills_rkeng"},
        {true, 0x1000, Encoding::kPlainFloat, "chat_entity_changes_heroskills_howitzer"},
        {true, 0x2000, Encoding::kPlainFloat, "chat_entity_changes_heroskills_launcher"},
        {true, 0x4000, Encoding::kPlainFloat, "chat_entity_changes_heroskills_bulleteng"},
        {true, 0x8000, Encoding::kString, nullptr},
    };
    // Each key's format is the key followed by " %d", so a posted line names both its key and the
    // number it printed.
    std::vector<std::pair<std::string, std::string>> texts;
    for (const Row& row : rows) {
        if (row.textKey)
            texts.push_back({row.textKey, std::string(row.textKey) + " %d"});
    }
    Localise(texts);

    // Both masks with every bit of the rows, the unlisted bits too: they
    // carry nothing.
    uint32_t masks[2] = {0x20u | 0x10000u | 0x20000u | 0x80000000u, 0xFFFF0000u | 0x1u};
    // A bool index: row.second picks masks[0] or masks[1].
    for (const Row& row : rows)
        masks[row.second] |= row.bit;
    netkit::BitStream message;
    message.WriteCompressed(masks[0]);
    message.WriteCompressed(masks[1]);
    // Row n's value is 3n + 1: negative for the signed fields, a quarter
    // more for the floats.
    std::vector<ParamEntity::Set> expected;
    std::vector<std::string> notices;
    for (size_t n = 0; n < std::size(rows); ++n) {
        const Row& row = rows[n];
        // Worked values: row 4 (0x2, kCompressed32) carries 13; row 10 (0x200, signed) carries
        // -31; row 7 (0x80, float) carries 22.25.
        const uint32_t v = static_cast<uint32_t>(3 * n + 1);
        double value = v;
        switch (row.encoding) {
        // continue skips the push below, so text, flag and model-part rows add nothing to expected
        // or notices.
        case Encoding::kString:
            // The quest's and the location's texts are not in a message for
            // another kind.
            if (row.bit != 0x4000000 && row.bit != 0x8000000)
                BitStreamWriteString(message, "text");
            continue;
        case Encoding::kBit: message.Write(true); continue;
        // A part count of 0 gives an empty parts list.
        case Encoding::kModelParts: message.WriteCompressed(uint16_t{0}); continue;
        case Encoding::kCompressed32: message.WriteCompressed(v); break;
        case Encoding::kCompressed32Signed:
            // Negates through int32_t and sends the bit pattern. Row 10 sends the pattern of -31,
            // and -31.0 is expected.
            message.WriteCompressed(static_cast<uint32_t>(-static_cast<int32_t>(v)));
            value = -value;
            break;
        case Encoding::kPlain16: message.Write(static_cast<uint16_t>(v)); break;
        case Encoding::kPlain32: message.Write(v); break;
        case Encoding::kRaw8: message.Write(static_cast<uint8_t>(v)); break;
        // v + 0.25 is exact in a float for these small v, so the decoder's double must equal value
        // exactly.
        case Encoding::kPlainFloat:
            message.Write(static_cast<float>(v) + 0.25f);
            value += 0.25;
            break;
        }
        expected.push_back({row.second, row.bit, value});
        if (row.textKey)
            notices.push_back(std::string(row.textKey) + " " + std::to_string(static_cast<int32_t>(value)));
    }
    message.Write(uint8_t{0x5A});

    ParamEntity entity;
    ASSERT_TRUE(MakeEntityChangeChatTexts(*client, message, entity));
    // The name comes from the 0x1 field's string "text".
    EXPECT_EQ(entity.GetName(), "text");
    // The writes must appear in wire order, including every base write for the second mask after
    // the first mask's plain writes.
    EXPECT_EQ(entity.sets, expected);
    std::vector<std::string> posted;
    for (const ChatMessage& line : Chat())
        posted.push_back(line.text);
    EXPECT_EQ(posted, notices);
    uint8_t marker = 0;
    EXPECT_TRUE(message.Read(marker));
    EXPECT_EQ(marker, 0x5A);
}

TEST_F(ChangeFields, TextsAndFlagsReachTheirKindsAndOtherKindsStillReadThem)
{
    auto* robot = static_cast<Robot*>(CreateRobot(7, 12, 8));
    netkit::BitStream message;
    // First mask: name, quest text, location text and the 0x40000000 flag. Second mask: 0x8000,
    // the status text read after the flag.
    message.WriteCompressed(0x1u | 0x4000000u | 0x8000000u | 0x40000000u);
    message.WriteCompressed(0x8000u);
    BitStreamWriteString(message, "Renamed");
    // The quest and location texts are not in the message for a robot.
    message.Write(true);
    BitStreamWriteString(message, "busy");
    std::vector<std::string> log;
    RecordingObserver observer(robot, "robot", log);
    ASSERT_TRUE(MakeEntityChangeChatTexts(*client, message, *robot));
    EXPECT_EQ(robot->GetName(), "Renamed");
    EXPECT_TRUE(robot->GetStealth());
    EXPECT_EQ(robot->GetStatusText(), "busy");
    // Fewer than 8 unread bits means only byte padding is left after the status text.
    EXPECT_EQ(message.GetNumberOfUnreadBits() < 8, true);
    // The whole message yields one observer notice with event 1. The masks it carries include the
    // bits read from both masks.
    EXPECT_EQ(log, (std::vector<std::string>{"robot:1"}));
    EXPECT_EQ(observer.lastA & 0x40000001, 0x40000001);
    EXPECT_EQ(observer.lastB & 0x8000, 0x8000);
}

TEST_F(ChangeFields, NoticesFollowTheTruncatedChange)
{
    Localise({{"chat_entity_changes_hero_experience", "experience %+d"},
              {"chat_entity_changes_hero_money", "money %d"}});
    ParamEntity hero;
    // These writes only set the old values, experience 10.4f as a double and money 1000. The sets
    // are then cleared and the same values written again.
    hero.SetParam(0x40, 10.4f, true);
    hero.SetParam(0x400, 1000, true);
    hero.sets.clear();
    hero.SetParam(0x40, static_cast<double>(10.4f), true);
    hero.SetParam(0x400, 1000.0, true);

    netkit::BitStream message;
    message.WriteCompressed(0x40u | 0x400u);
    message.WriteCompressed(0u);
    // Experience goes from 10.4 to 10.9, a change that truncates to 0 and posts no notice. Money
    // goes from 1000 to 750 and posts -250.
    message.Write(10.9f);
    message.WriteCompressed(static_cast<uint32_t>(750));
    ASSERT_TRUE(MakeEntityChangeChatTexts(*client, message, hero));
    EXPECT_EQ(hero.GetParam(0x40), static_cast<double>(10.9f));
    ASSERT_EQ(Chat().size(), 1u);
    EXPECT_EQ(Chat()[0].text, "money -250");
    EXPECT_EQ(Chat()[0].channel, 7);
}

TEST_F(ChangeFields, EmptyMasksStillFlushAndAStackChangeRefreshesTheInventory)
{
    auto* robot = CreateRobot(7, 12, 8);
    std::vector<std::string> log;
    RecordingObserver observer(robot, "robot", log);
    // A change bit is pending before the message arrives. The empty message must still flush it:
    // one notice, mask back to 0, no inventory refresh.
    robot->AddChangeBits(0x2);
    netkit::BitStream empty;
    empty.WriteCompressed(0u);
    empty.WriteCompressed(0u);
    ASSERT_TRUE(MakeEntityChangeChatTexts(*client, empty, *robot));
    EXPECT_EQ(log, (std::vector<std::string>{"robot:1"}));
    EXPECT_EQ(robot->GetChangeMask(), 0u);
    EXPECT_EQ(client->interface.refreshInventoryCalls, 0);

    // The inventory screens are refreshed after the flush has notified.
    int refreshedAtFlush = -1;
    // Records the refresh count at the moment of the flush notice. Seeing 0 there and 1 afterwards
    // proves that the refresh comes after the notice.
    observer.action = [&](int event) {
        if (event == 1)
            refreshedAtFlush = client->interface.refreshInventoryCalls;
    };
    robot->AddChangeBits(0x2);
    netkit::BitStream stack;
    // Bit 0x800000 is the kCompressed32 row read with value 5. It is the change that triggers the
    // inventory refresh.
    stack.WriteCompressed(0x800000u);
    stack.WriteCompressed(0u);
    stack.WriteCompressed(5u);
    ASSERT_TRUE(MakeEntityChangeChatTexts(*client, stack, *robot));
    EXPECT_EQ(refreshedAtFlush, 0);
    EXPECT_EQ(client->interface.refreshInventoryCalls, 1);
}

TEST_F(ChangeFields, ModelPartsReplaceARobotsPartsAndMarkTheSecondMask)
{
    auto* robot = static_cast<Robot*>(CreateRobot(7, 12, 8));
    netkit::BitStream parts;
    parts.WriteCompressed(0u);
    parts.WriteCompressed(0x20u);
    // One part: prototype, colour, offsets, quarter turns, variant.
    parts.WriteCompressed(uint16_t{1});
    // Then the three colour channels, the x and y offsets, the quarter turns and the variant, each
    // compressed.
    parts.WriteCompressed(uint32_t{740});
    for (uint8_t channel : {255, 0, 128})
        parts.WriteCompressed(channel);
    parts.WriteCompressed(uint16_t{3});
    // -4 goes out as a uint16_t bit pattern and must come back as y == -4.
    parts.WriteCompressed(static_cast<uint16_t>(-4));
    parts.WriteCompressed(uint8_t{1});
    parts.WriteCompressed(uint8_t{2});
    std::vector<std::string> log;
    RecordingObserver observer(robot, "robot", log);
    // The return value is not checked. Only the parts and the observer's second mask are.
    MakeEntityChangeChatTexts(*client, parts, *robot);
    ASSERT_EQ(robot->GetModelParts().size(), 1u);
    EXPECT_EQ(robot->GetModelParts()[0].y, -4);
    EXPECT_EQ(robot->GetModelParts()[0].variant, 2);
    EXPECT_EQ(observer.lastB & 0x20, 0x20);
}

TEST_F(ChangeFields, AMessageCutShortStopsAndStillFlushes)
{
    auto* robot = CreateRobot(7, 12, 8);
    netkit::BitStream cut;
    // The mask promises a name and a 0x2 number, but only the name is written. The read fails at
    // the number after the name has been applied, and the flush still clears the change mask.
    cut.WriteCompressed(0x1u | 0x2u);
    cut.WriteCompressed(0u);
    BitStreamWriteString(cut, "Half");
    EXPECT_FALSE(MakeEntityChangeChatTexts(*client, cut, *robot));
    EXPECT_EQ(robot->GetName(), "Half");
    EXPECT_EQ(robot->GetChangeMask(), 0u);
}

} // namespace
