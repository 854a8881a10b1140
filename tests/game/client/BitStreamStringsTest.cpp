/*
 * Tests of the length-prefixed strings carried on a netkit::BitStream. Each test writes fields by
 * hand or through BitStreamWriteString and BitStreamWriteCString. It then copies the bytes into a
 * fresh stream with received() and reads them back with BitStreamReadString. Every test checks
 * both the text and where the next read begins. The layout traced here is a compressed 32-bit
 * length, then byte alignment, then that many bytes.
 */
#include "game/client/BitStreamStrings.h"

#include "netkit/BitStream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Bytes that hold no zero, numbered so that an offset shows in the value.
std::vector<uint8_t> payload(size_t size)
{
    // Each byte is 1 + i % 251, so for example bytes[8192] is 1 + 8192 % 251 = 161. This makes a
    // read that lands one byte off show up as a wrong value.
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(1 + i % 251);
    return bytes;
}

// A received copy, read from its first bit.
netkit::BitStream received(const netkit::BitStream& written)
{
    // Only the used bytes are copied into a new stream, so the read position starts at bit 0,
    // independent of the writer.
    return netkit::BitStream(written.GetData(), written.GetNumberOfBytesUsed());
}

} // namespace

TEST(BitStreamStrings, ALongTextKeepsItsFirst8192BytesAndTheRestStaysUnread)
{
    const std::vector<uint8_t> bytes = payload(10000);
    netkit::BitStream written;
    // One leading bit leaves the stream unaligned, so the reader must skip to the next byte
    // boundary before the text bytes.
    written.Write(true);
    written.WriteCompressed(uint32_t{10000});
    written.WriteAlignedBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));

    netkit::BitStream stream = received(written);
    bool first = false;
    ASSERT_TRUE(stream.Read(first));
    std::string text;
    // The read still succeeds although the text is cut: 10000 bytes are announced but only
    // kMaxStringField bytes are consumed.
    EXPECT_TRUE(BitStreamReadString(stream, text));
    ASSERT_EQ(text.size(), kMaxStringField);
    EXPECT_EQ(text, std::string(bytes.begin(), bytes.begin() + kMaxStringField));
    // The next field starts at byte 8,192 of the text.
    uint8_t next = 0;
    // The remaining 10000 - 8192 = 1808 bytes stay unread, so the very next aligned byte is text
    // byte 8192.
    ASSERT_TRUE(stream.ReadAlignedBytes(&next, 1));
    EXPECT_EQ(next, bytes[kMaxStringField]);
}

TEST(BitStreamStrings, LengthsThatReadAsNothingNeitherAlignNorReadBytes)
{
    // A length of 0 is an empty text, and 0x80000000 and 0xFFFFFFFF read as empty too, with no
    // alignment and no byte read after them.
    for (const uint32_t length : {0u, 0x80000000u, 0xFFFFFFFFu}) {
        netkit::BitStream written;
        written.Write(true);
        written.WriteCompressed(length);
        // These bits sit right after the length with no padding. A reader that aligned anyway
        // would skip them and read a, b and c from the wrong place.
        written.Write(true);
        written.Write(false);
        written.Write(true);

        netkit::BitStream stream = received(written);
        bool bit = false;
        ASSERT_TRUE(stream.Read(bit));
        // Starting from "old" shows that an empty result replaces the earlier contents rather than
        // leaving them.
        std::string text = "old";
        EXPECT_TRUE(BitStreamReadString(stream, text)) << length;
        EXPECT_EQ(text, "") << length;
        // The three bits written right after the length, not aligned.
        bool a = false;
        bool b = true;
        bool c = false;
        ASSERT_TRUE(stream.Read(a) && stream.Read(b) && stream.Read(c)) << length;
        EXPECT_TRUE(a && !b && c) << length;
    }
}

TEST(BitStreamStrings, TheTextEndsAtItsFirstZeroAndTheFieldAtItsLength)
{
    // The zero at index 2 ends the text at "ab", but all 5 bytes are consumed, so the 77 written
    // after them still reads back.
    const char bytes[] = {'a', 'b', 0, 'c', 'd'};
    netkit::BitStream written;
    written.WriteCompressed(uint32_t{5});
    written.WriteAlignedBytes(reinterpret_cast<const uint8_t*>(bytes), 5);
    written.WriteCompressed(uint32_t{77});

    netkit::BitStream stream = received(written);
    std::string text;
    EXPECT_TRUE(BitStreamReadString(stream, text));
    EXPECT_EQ(text, "ab");
    uint32_t after = 0;
    ASSERT_TRUE(stream.ReadCompressed(after));
    EXPECT_EQ(after, 77u);
}

TEST(BitStreamStrings, ALengthPastTheEndGivesTheEmptyTextAndLeavesTheStreamAtItsEnd)
{
    netkit::BitStream written;
    written.WriteCompressed(uint32_t{50});
    // Only 5 of the announced 50 bytes exist. The read fails, empties the text and leaves the
    // stream at its end, so a later read also fails and leaves its target at 5.
    written.WriteAlignedBytes(reinterpret_cast<const uint8_t*>("short"), 5);

    netkit::BitStream stream = received(written);
    std::string text = "old";
    EXPECT_FALSE(BitStreamReadString(stream, text));
    EXPECT_EQ(text, "");
    EXPECT_EQ(stream.GetNumberOfUnreadBits(), 0u);
    uint32_t later = 5;
    EXPECT_FALSE(stream.ReadCompressed(later));
    EXPECT_EQ(later, 5u);

    // A stream with no bytes at all fails in the same way, at the length itself.
    netkit::BitStream empty;
    EXPECT_FALSE(BitStreamReadString(empty, text));
    EXPECT_EQ(text, "");
}

TEST(BitStreamStrings, WrittenTextsReadBackAfterOtherFields)
{
    netkit::BitStream written;
    written.Write(true);
    BitStreamWriteString(written, "chat line");
    BitStreamWriteCString(written, "c text");
    // A null C string is written as an empty text, so it still takes a field and keeps the later
    // fields in place.
    BitStreamWriteCString(written, nullptr);
    BitStreamWriteString(written, "");
    written.WriteCompressed(uint32_t{9});

    netkit::BitStream stream = received(written);
    bool bit = false;
    ASSERT_TRUE(stream.Read(bit));
    std::string texts[4];
    for (std::string& text : texts)
        EXPECT_TRUE(BitStreamReadString(stream, text));
    EXPECT_EQ(texts[0], "chat line");
    EXPECT_EQ(texts[1], "c text");
    EXPECT_EQ(texts[2], "");
    EXPECT_EQ(texts[3], "");
    uint32_t last = 0;
    ASSERT_TRUE(stream.ReadCompressed(last));
    EXPECT_EQ(last, 9u);
}
