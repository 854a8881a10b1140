/*
 * Checks the BitStream encodings against fixed bytes and against each other. A Field names one
 * value in one encoding. write puts a Field into a stream, and readBack reads it back into a
 * prefilled target, so every test can drive any mix of encodings through the same two calls. The
 * fixed cases pin exact bytes and bit counts. The random sequences from randomFields check round
 * trips through the writer's stream and through a byte copy. The truncation test cuts each
 * sequence at every bit and every byte to check that failed reads change nothing. The last tests
 * cover bit-run alignment, the copying constructor, Reset, and Assign on a reused stream.
 */
#include "netkit/BitStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

using netkit::BitStream;

namespace {

// One field of a message in one of the stream's encodings.
struct Field {
    // Aligned must stay the last kind, because randomFields picks a kind as random() % (Aligned +
    // 1).
    enum Kind { Bit, Raw, U8, U16, I16, U32, I32, Float, C8, C16, C32, Bytes, Aligned };
    Kind kind = Bit;
    // For integer kinds this is cast down to the kind's width when written. For Bit, any nonzero
    // value means true.
    uint32_t value = 0;
    // Raw: the bit count (1 to 8).
    unsigned bits = 0;
    // Bytes, Aligned: the run.
    std::string run;
    // Used only by Float; value is ignored for that kind.
    float number = 0.0f;
};

Field make(Field::Kind kind, uint32_t value = 0)
{
    Field field;
    field.kind = kind;
    field.value = value;
    return field;
}
Field bit(bool value)
{
    return make(Field::Bit, value ? 1 : 0);
}
Field raw(unsigned bits, uint32_t value)
{
    Field field = make(Field::Raw, value);
    field.bits = bits;
    return field;
}
Field plain16(uint16_t value)
{
    return make(Field::U16, value);
}
Field c8(uint8_t value)
{
    return make(Field::C8, value);
}
Field c16(uint16_t value)
{
    return make(Field::C16, value);
}
Field c32(uint32_t value)
{
    return make(Field::C32, value);
}
Field bytes(std::string run)
{
    Field field = make(Field::Bytes);
    field.run = std::move(run);
    return field;
}
Field aligned(std::string run)
{
    Field field = make(Field::Aligned);
    field.run = std::move(run);
    return field;
}
Field number(float value)
{
    Field field = make(Field::Float);
    field.number = value;
    return field;
}

void write(BitStream& stream, const Field& field)
{
    // The casts select the overload, so U8 and C8 (or U32 and C32) built from the same value go
    // through different encodings.
    switch (field.kind) {
    case Field::Bit:
        stream.Write(field.value != 0);
        break;
    case Field::Raw: {
        // WriteBits takes a byte pointer, so the value goes through a local byte. Which of its
        // bits are taken is left to WriteBits' default alignment, the same default that ReadBits
        // uses in readBack.
        const auto byte = static_cast<uint8_t>(field.value);
        stream.WriteBits(&byte, field.bits);
        break;
    }
    case Field::U8:
        stream.Write(static_cast<uint8_t>(field.value));
        break;
    case Field::U16:
        stream.Write(static_cast<uint16_t>(field.value));
        break;
    case Field::I16:
        stream.Write(static_cast<int16_t>(field.value));
        break;
    case Field::U32:
        stream.Write(field.value);
        break;
    case Field::I32:
        stream.Write(static_cast<int32_t>(field.value));
        break;
    case Field::Float:
        stream.Write(field.number);
        break;
    case Field::C8:
        stream.WriteCompressed(static_cast<uint8_t>(field.value));
        break;
    case Field::C16:
        stream.WriteCompressed(static_cast<uint16_t>(field.value));
        break;
    case Field::C32:
        stream.WriteCompressed(field.value);
        break;
    case Field::Bytes:
        // A plain run is packed straight after whatever bits come before it. The Aligned case pads
        // to a byte boundary first: the last fixed case ends at 64 bits with "ab" in its last two
        // bytes, so that run starts at bit 48.
        stream.Write(field.run.data(), static_cast<uint32_t>(field.run.size()));
        break;
    case Field::Aligned:
        stream.WriteAlignedBytes(reinterpret_cast<const uint8_t*>(field.run.data()),
                                 static_cast<uint32_t>(field.run.size()));
        break;
    }
}

// Reads one field into a target that starts as a sentinel. A read that
// fails must leave the target and the read offset as they were; one that
// succeeds must give the field's value when `expectValue`.
::testing::AssertionResult readBack(BitStream& stream, const Field& field, bool expectValue, bool* succeeded)
{
    // Taken before the read, so that a failed read can be checked for moving it.
    const uint32_t offset = stream.GetReadOffset();
    bool ok = false;
    bool untouched = true;
    bool same = true;
    // target is a by-value copy that read fills through a reference. The first argument only fixes
    // its type, because the sentinel overwrites it at once.
    auto check = [&](auto target, auto sentinel, auto expected, auto read) {
        target = sentinel;
        ok = read(target);
        // memcmp compares bit patterns, so the Float case is judged on its exact bits and not on
        // float equality.
        untouched = std::memcmp(&target, &sentinel, sizeof target) == 0;
        same = target == expected;
    };
    switch (field.kind) {
    case Field::Bit:
        // The sentinel is the opposite of the expected bit. A read that reports success without
        // writing its target therefore shows up as a wrong value.
        check(false, field.value == 0, field.value != 0, [&](bool& t) { return stream.Read(t); });
        break;
    case Field::Raw:
        // The byte starts as 0xEE, while expected holds only the field's bits with every other bit
        // zero. A successful ReadBits must therefore clear the prefill, not keep it.
        check(uint8_t{0xEE}, uint8_t{0xEE}, static_cast<uint8_t>(field.value),
              [&](uint8_t& t) { return stream.ReadBits(&t, field.bits); });
        break;
    case Field::U8:
        check(uint8_t{}, uint8_t{0xEE}, static_cast<uint8_t>(field.value), [&](uint8_t& t) { return stream.Read(t); });
        break;
    case Field::U16:
        check(uint16_t{}, uint16_t{0xEEEE}, static_cast<uint16_t>(field.value),
              [&](uint16_t& t) { return stream.Read(t); });
        break;
    case Field::I16:
        // -4370 and -286331154 are the signed forms of 0xEEEE and 0xEEEEEEEE, the same filler
        // pattern as the unsigned sentinels.
        check(int16_t{}, int16_t{-4370}, static_cast<int16_t>(field.value), [&](int16_t& t) { return stream.Read(t); });
        break;
    case Field::U32:
        check(uint32_t{}, 0xEEEEEEEEu, field.value, [&](uint32_t& t) { return stream.Read(t); });
        break;
    case Field::I32:
        check(int32_t{}, int32_t{-286331154}, static_cast<int32_t>(field.value),
              [&](int32_t& t) { return stream.Read(t); });
        break;
    case Field::Float:
        check(0.0f, -7.25f, field.number, [&](float& t) { return stream.Read(t); });
        break;
    case Field::C8:
        check(uint8_t{}, uint8_t{0xEE}, static_cast<uint8_t>(field.value),
              [&](uint8_t& t) { return stream.ReadCompressed(t); });
        break;
    case Field::C16:
        check(uint16_t{}, uint16_t{0xEEEE}, static_cast<uint16_t>(field.value),
              [&](uint16_t& t) { return stream.ReadCompressed(t); });
        break;
    case Field::C32:
        check(uint32_t{}, 0xEEEEEEEEu, field.value, [&](uint32_t& t) { return stream.ReadCompressed(t); });
        break;
    case Field::Bytes:
    case Field::Aligned: {
        // An empty run gives an empty target, so its read can only be checked for success and for
        // the offset.
        std::string target(field.run.size(), '\xEE');
        const std::string sentinel = target;
        ok = field.kind == Field::Bytes
                 ? stream.Read(target.data(), static_cast<uint32_t>(target.size()))
                 : stream.ReadAlignedBytes(reinterpret_cast<uint8_t*>(target.data()),
                                           static_cast<uint32_t>(target.size()));
        untouched = target == sentinel;
        same = target == field.run;
        break;
    }
    }
    // Written whatever the outcome, including when an assertion below fails.
    if (succeeded)
        *succeeded = ok;
    // A failed read is judged only on what it left alone; its value is never compared.
    if (!ok) {
        if (!untouched)
            return ::testing::AssertionFailure() << "a failed read changed its target";
        if (stream.GetReadOffset() != offset)
            return ::testing::AssertionFailure() << "a failed read moved the read offset";
        return ::testing::AssertionSuccess();
    }
    // When expectValue is false, a successful read may give anything and only failures are
    // checked. The truncation test relies on this for the fields after a cut.
    if (expectValue && !same)
        return ::testing::AssertionFailure() << "read back a different value (kind " << field.kind << ")";
    return ::testing::AssertionSuccess();
}

// Formats the used bytes as two-digit upper-case hex separated by single spaces. digits holds the
// space, the two digits and the terminator.
std::string hex(const BitStream& stream)
{
    std::string text;
    char digits[4];
    // The byte count includes a partly used last byte, so its unused bits show as written.
    for (uint32_t i = 0; i < stream.GetNumberOfBytesUsed(); ++i) {
        std::snprintf(digits, sizeof digits, i ? " %02X" : "%02X", stream.GetData()[i]);
        text += digits;
    }
    return text;
}

TEST(BitStream, EncodingsGiveTheKitsBytesAndReadBack)
{
    // bits can be less than 8 times the byte count, because the last byte may be partly used: "A8"
    // is 5 bits.
    struct Case {
        std::vector<Field> fields;
        const char* bytes;
        uint32_t bits;
    };
    const Case cases[] = {
        {{c8(5)}, "A8", 5},
        {{c8(0xAB)}, "55 80", 9},
        {{c16(0)}, "C0", 6},
        {{c16(0x0300)}, "CC", 6},
        {{c16(0x1200)}, "84 80", 10},
        {{c16(5)}, "00 02 80", 17},
        {{c32(0)}, "F0", 8},
        {{c32(5)}, "00 00 00 02 80", 33},
        {{c32(0x01000000)}, "F1", 8},
        {{c32(0x12345600)}, "84 8D 15 80", 26},
        {{c32(0x80000000u)}, "E8 00", 12},
        {{c32(0xFFFFFFFFu)}, "7F FF FF FF 80", 33},
        {{raw(4, 3), plain16(0x1234)}, "31 23 40", 20},
        {{bit(true), bytes("\x34\x12")}, "9A 09 00", 17},
        {{raw(8, 48), number(1.0f)}, "30 3F 80 00 00", 40},
        {{raw(8, 203), c32(2), aligned("ab")}, "CB 00 00 00 01 00 61 62", 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        BitStream stream;
        for (const Field& field : c.fields)
            write(stream, field);
        EXPECT_EQ(hex(stream), c.bytes);
        EXPECT_EQ(stream.GetNumberOfBitsUsed(), c.bits);
        // Reading starts at bit 0 of the same stream that was just written.
        for (const Field& field : c.fields) {
            bool ok = false;
            EXPECT_TRUE(readBack(stream, field, true, &ok));
            EXPECT_TRUE(ok);
        }
        // Each case is read exactly up to its last written bit, including the padding before an
        // aligned run.
        EXPECT_EQ(stream.GetNumberOfUnreadBits(), 0u);
    }
}

// Values that find the edges of the encodings: zero bytes low and high,
// nibbles, all ones.
uint32_t interestingValue(std::mt19937& random)
{
    static const uint32_t edges[] = {0,          1,          5,          15,         16,         0xFF,
                                     0x100,      0x0300,     0x1200,     0xFFFF,     0x10000,    0x01000000,
                                     0x0F000000, 0x10000000, 0x12345600, 0x80000000, 0xFFFFFFFF, 0x00FF00FF};
    // One draw in three takes an edge value; the others take a random width from 0 to 32 bits.
    if (random() % 3 == 0)
        return edges[random() % (sizeof edges / sizeof edges[0])];
    const unsigned width = random() % 33;
    // Width 32 is taken whole because 1u << 32 is undefined. Width 0 gives 0.
    return width == 32 ? random() : random() & ((1u << width) - 1);
}

std::vector<Field> randomFields(std::mt19937& random)
{
    // Between 1 and 24 fields.
    std::vector<Field> fields(1 + random() % 24);
    for (Field& field : fields) {
        field.kind = static_cast<Field::Kind>(random() % (Field::Aligned + 1));
        field.value = interestingValue(random);
        if (field.kind == Field::Raw) {
            field.bits = 1 + random() % 8;
            // Keeps only the bits a Raw field can carry, so its read-back value is comparable.
            field.value &= (1u << field.bits) - 1;
        } else if (field.kind == Field::Float) {
            // An int32 divided by 64 is always finite, so == in readBack is meaningful. Rounding
            // happens once, here, so the stored float is exactly what must come back.
            field.number = static_cast<float>(static_cast<int32_t>(field.value)) / 64.0f;
        } else if (field.kind == Field::Bytes || field.kind == Field::Aligned) {
            // Between 0 and 5 bytes of arbitrary values. An empty run can add no bits, which the
            // truncation test allows for.
            field.run.resize(random() % 6);
            for (char& c : field.run)
                c = static_cast<char>(random());
        }
    }
    return fields;
}

TEST(BitStream, RandomFieldSequencesRoundTrip)
{
    // A fixed seed draws the same 400 sequences on every run, so a reported sequence number can be
    // reproduced.
    std::mt19937 random(20240611);
    for (int sequence = 0; sequence < 400; ++sequence) {
        const std::vector<Field> fields = randomFields(random);
        BitStream stream;
        for (const Field& field : fields)
            write(stream, field);

        // The sender's stream and the receiver's copy of its bytes read alike.
        BitStream received(stream.GetData(), stream.GetNumberOfBytesUsed());
        // The copy counts every bit of its bytes as used, including the padding the writer left in
        // the last byte.
        EXPECT_EQ(received.GetNumberOfBitsUsed(), stream.GetNumberOfBytesUsed() * 8);
        // ASSERT stops at the first bad field, because every read after it would start at the
        // wrong bit.
        for (BitStream* reader : {&stream, &received}) {
            for (const Field& field : fields) {
                bool ok = false;
                ASSERT_TRUE(readBack(*reader, field, true, &ok)) << "sequence " << sequence;
                ASSERT_TRUE(ok) << "sequence " << sequence;
            }
        }
        EXPECT_EQ(stream.GetNumberOfUnreadBits(), 0u);
        // The only bits left unread in the copy are the padding of its last byte, so there are
        // fewer than 8.
        EXPECT_LT(received.GetNumberOfUnreadBits(), 8u);
    }
}

TEST(BitStream, EveryReadOfATruncatedStreamFailsCleanly)
{
    std::mt19937 random(7);
    for (int sequence = 0; sequence < 60; ++sequence) {
        const std::vector<Field> fields = randomFields(random);
        BitStream whole;
        // ends[i] is the bit count after field i, so field i covers the bits from ends[i-1] (or 0)
        // up to ends[i].
        std::vector<uint32_t> ends;
        for (const Field& field : fields) {
            write(whole, field);
            ends.push_back(whole.GetNumberOfBitsUsed());
        }
        const std::vector<uint8_t> data(whole.GetData(), whole.GetData() + whole.GetNumberOfBytesUsed());

        // Every cut is below the total, so at least the last field is always cut short.
        for (uint32_t cut = 0; cut < whole.GetNumberOfBitsUsed(); ++cut) {
            // The first cut bits, on the heap at their exact size, so that
            // the sanitizer sees any read past them.
            std::vector<uint8_t> prefix((cut + 7) / 8);
            BitStream source(data.data(), static_cast<uint32_t>(data.size()));
            // ReadBits with false copies the first cut bits into prefix, and WriteBits with the
            // same flag rebuilds them. truncated therefore holds exactly cut bits.
            ASSERT_TRUE(source.ReadBits(prefix.data(), cut, false));
            BitStream truncated;
            truncated.WriteBits(prefix.data(), cut, false);
            ASSERT_EQ(truncated.GetNumberOfBitsUsed(), cut);

            size_t index = 0;
            // Fields that end at or before the cut are whole and must read their values.
            for (; index < fields.size() && ends[index] <= cut; ++index) {
                ASSERT_TRUE(readBack(truncated, fields[index], true, nullptr));
            }
            bool ok = true;
            // Because cut is below the last end, index always names a field here: the first one
            // that crosses the cut. Its value is not expected.
            ASSERT_TRUE(readBack(truncated, fields[index], false, &ok));
            // Fields with no bits (empty runs) still fit.
            if (ends[index] > (index ? ends[index - 1] : 0)) {
                EXPECT_FALSE(ok) << "sequence " << sequence << " cut " << cut;
            }
            // Whatever follows reads garbage or fails, but never unsafely.
            for (++index; index < fields.size(); ++index) {
                ASSERT_TRUE(readBack(truncated, fields[index], false, nullptr));
            }
        }

        // A received packet cut at a byte: the same, through the copying
        // constructor.
        for (uint32_t cut = 0; cut < data.size(); ++cut) {
            // Only whole-byte prefixes shorter than the full data are kept, so at least the last
            // byte is always missing. Reads here are checked only for failing cleanly.
            std::vector<uint8_t> bytes(data.begin(), data.begin() + cut);
            BitStream truncated(bytes.data(), cut);
            for (const Field& field : fields)
                ASSERT_TRUE(readBack(truncated, field, false, nullptr));
        }
    }
}

TEST(BitStream, BitRunsTakeTheirTailFromTheChosenEndOfTheLastByte)
{
    const uint8_t rightAligned[] = {0xAB, 0x05};
    const uint8_t leftAligned[] = {0xAB, 0xA0};
    BitStream right;
    // With true, the 3 tail bits come from the low end of the last byte: 0x05 is 00000101, giving
    // 101. With false they come from the high end: 0xA0 is 10100000, also giving 101. Both streams
    // therefore hold AB followed by 101, shown as A0.
    right.WriteBits(rightAligned, 11, true);
    BitStream left;
    left.WriteBits(leftAligned, 11, false);
    EXPECT_EQ(hex(right), "AB A0");
    EXPECT_EQ(hex(left), "AB A0");
    EXPECT_EQ(right.GetNumberOfBitsUsed(), 11u);

    uint8_t out[2] = {0xFF, 0xFF};
    // Reading with true puts the tail back at the low end, giving 0x05. Reading with false puts it
    // at the high end, giving 0xA0.
    ASSERT_TRUE(right.ReadBits(out, 11, true));
    EXPECT_EQ(out[0], 0xAB);
    EXPECT_EQ(out[1], 0x05);
    ASSERT_TRUE(left.ReadBits(out, 11, false));
    EXPECT_EQ(out[1], 0xA0);
}

TEST(BitStream, ReceivedStreamIsACopyOfWholeBytes)
{
    std::vector<uint8_t> packet = {0x80, 0x01};
    BitStream stream(packet.data(), static_cast<uint32_t>(packet.size()));
    // Changing the source after construction must not reach the stream. Its first bit is still the
    // 1 from 0x80.
    packet[0] = 0;
    EXPECT_EQ(stream.GetNumberOfBitsUsed(), 16u);
    bool first = false;
    ASSERT_TRUE(stream.Read(first));
    EXPECT_TRUE(first);

    // Aligning the read past the last bit leaves nothing to read.
    BitStream shortStream;
    // Three bits taken from the byte that was just zeroed.
    shortStream.WriteBits(packet.data(), 3);
    ASSERT_TRUE(shortStream.Read(first));
    // After one bit, aligning moves the read to bit 8, past the 3 bits used. The unread count must
    // then be 0, and an aligned byte read must fail.
    shortStream.AlignReadToByteBoundary();
    EXPECT_EQ(shortStream.GetNumberOfUnreadBits(), 0u);
    uint8_t byte = 0;
    EXPECT_FALSE(shortStream.ReadAlignedBytes(&byte, 1));

    // Reset must clear both the written bits and the read offset.
    stream.Reset();
    EXPECT_EQ(stream.GetNumberOfBitsUsed(), 0u);
    EXPECT_EQ(stream.GetReadOffset(), 0u);
}

// A queue entry's stream is reused for the next message: it must read as a
// fresh copy, whatever it held before, short or past its inline bytes.
TEST(BitStream, ReusedStreamReadsAsAFreshCopyOfTheNextMessage)
{
    std::vector<uint8_t> longMessage(100);
    for (size_t i = 0; i < longMessage.size(); ++i)
        longMessage[i] = static_cast<uint8_t>(0xFF - i);
    const std::vector<std::vector<uint8_t>> messages = {
        {0x68, 0x12, 0x34, 0x56, 0x78, 0x9A}, {0x01}, {}, longMessage, {0xC3, 0x3C}, {0x68, 0x12}};
    BitStream reused;
    // The stream starts non-empty, so the first Assign must discard earlier contents.
    reused.Write(true);
    for (const std::vector<uint8_t>& message : messages) {
        const uint32_t length = static_cast<uint32_t>(message.size());
        reused.Assign(message.data(), length);
        BitStream fresh(message.data(), length);
        ASSERT_EQ(reused.GetNumberOfBitsUsed(), fresh.GetNumberOfBitsUsed());
        EXPECT_EQ(reused.GetReadOffset(), 0u);
        EXPECT_EQ(hex(reused), hex(fresh));
        // Past its end the stream holds zero bits, as a fresh one does.
        reused.Write(static_cast<uint32_t>(0));
        // The hex of an empty stream is empty, so the appended bytes then have no leading space.
        EXPECT_EQ(hex(reused).substr(hex(fresh).size()), message.empty() ? "00 00 00 00" : " 00 00 00 00");
        // Assigning again drops the word just written and rewinds the read offset before the reads
        // are compared.
        reused.Assign(message.data(), length);
        // Both ids start at 1. For the empty message a failing read must leave both at 1 and
        // report the same result.
        uint32_t reusedId = 1;
        uint32_t freshId = 1;
        EXPECT_EQ(reused.ReadCompressed(reusedId), fresh.ReadCompressed(freshId));
        EXPECT_EQ(reusedId, freshId);
    }
}

} // namespace
