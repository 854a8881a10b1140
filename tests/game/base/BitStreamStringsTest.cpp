/*
 * Tests the string codec over bit streams. Each test writes fields with the raw stream calls or
 * the string writers, then rebuilds a stream from the bytes used, as a received message would
 * arrive, and reads back to check the text, the alignment and the read offset. The reading rule
 * under test has these steps. First comes a compressed length. Lengths that read as nothing (0,
 * 0x80000000, 0xFFFFFFFF) neither align nor read bytes. Any other length aligns to a byte and
 * reads at most 8192 bytes, keeping the text before any zero byte. A message that ends early
 * fails.
 */
#include "game/base/BitStreamStrings.h"

#include "netkit/BitStream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The first bytes of a written stream as a received message.
netkit::BitStream Cut(const netkit::BitStream& written, uint32_t bytes)
{
    // Builds a stream over only the first bytes of the written data, so reads stop where a message
    // of that size would end.
    return netkit::BitStream(written.GetData(), bytes);
}

netkit::BitStream Received(const netkit::BitStream& written)
{
    // Takes every byte the writer used, including a last byte that is only partly filled.
    return Cut(written, written.GetNumberOfBytesUsed());
}

} // namespace

TEST(BitStreamStrings, LengthsThatReadAsNothingNeitherAlignNorReadBytes)
{
    // The leading bit puts the length off a byte boundary, so any alignment after it would shift
    // the three bits that follow.
    for (const uint32_t length : {0u, 0x80000000u, 0xFFFFFFFFu}) {
        netkit::BitStream written;
        written.Write(true);
        written.WriteCompressed(length);
        written.Write(true);
        written.Write(false);
        written.Write(true);

        netkit::BitStream stream = Received(written);
        bool bit = false;
        ASSERT_TRUE(stream.Read(bit));
        std::string text = "old";
        // Success must also empty the text; the old contents must not survive.
        EXPECT_TRUE(BitStreamReadString(stream, text)) << length;
        EXPECT_EQ(text, "") << length;
        // The three bits written right after the length, not aligned.
        bool a = false;
        bool b = true;
        bool c = false;
        // Each flag starts opposite to its expected value, so a bit that was not really read
        // cannot pass.
        ASSERT_TRUE(stream.Read(a) && stream.Read(b) && stream.Read(c)) << length;
        EXPECT_TRUE(a && !b && c) << length;
    }
}

TEST(BitStreamStrings, WrittenTextsReadBackAfterOtherFields)
{
    netkit::BitStream written;
    written.Write(true);
    // Both writers and a null C string share the one reader; the null pointer reads back as empty
    // text.
    BitStreamWriteString(written, "chat line");
    BitStreamWriteCString(written, "c text");
    BitStreamWriteCString(written, nullptr);
    BitStreamWriteString(written, "");
    written.WriteCompressed(uint32_t{9});

    netkit::BitStream stream = Received(written);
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
    // The compressed 9 after the last text shows that every text consumed exactly its own bits.
    ASSERT_TRUE(stream.ReadCompressed(last));
    EXPECT_EQ(last, 9u);
}

TEST(BitStreamStrings, FollowsTheProtocolsStringRule)
{
    netkit::BitStream written;
    written.Write(true); // a bit before, so that the text must align
    // Five bytes with a zero in the middle: only the part before the zero is kept, yet the later
    // reads of the length fields and 77 show that all five were consumed.
    BitStreamWriteString(written, std::string("ab\0cd", 5));
    written.Write(true);
    written.WriteCompressed(uint32_t{0});
    written.WriteCompressed(uint32_t{0x80000000u});
    written.WriteCompressed(uint32_t{77});
    netkit::BitStream stream = Received(written);
    bool bit = false;
    ASSERT_TRUE(stream.Read(bit));
    std::string text = "old";
    EXPECT_TRUE(BitStreamReadString(stream, text));
    EXPECT_EQ(text, "ab");
    ASSERT_TRUE(stream.Read(bit));

    // A length of 0 reads nothing more and does not align.
    netkit::BitStream zero;
    // A separate stream measures how many bits an encoded zero length takes, so the expected
    // offset does not hard-code the compressed form.
    zero.WriteCompressed(uint32_t{0});
    const uint32_t before = stream.GetReadOffset();
    EXPECT_TRUE(BitStreamReadString(stream, text));
    EXPECT_EQ(text, "");
    EXPECT_EQ(stream.GetReadOffset(), before + zero.GetNumberOfBitsUsed());

    // The 0x80000000 length also reads as empty text, and 77 still reads right after it, so
    // nothing past the length was consumed.
    EXPECT_TRUE(BitStreamReadString(stream, text));
    EXPECT_EQ(text, "");
    uint32_t next = 0;
    EXPECT_TRUE(stream.ReadCompressed(next));
    EXPECT_EQ(next, 77u);
}

TEST(BitStreamStrings, KeepsAtMost8192BytesAndLeavesTheRest)
{
    std::string long_(10000, 'x');
    // The 'y' sits at index 8192, the first byte past the kept limit, so reading it next shows the
    // reader stops exactly there.
    long_[8192] = 'y';
    netkit::BitStream written;
    BitStreamWriteString(written, long_);
    netkit::BitStream stream = Received(written);
    std::string text;
    EXPECT_TRUE(BitStreamReadString(stream, text));
    EXPECT_EQ(text, std::string(8192, 'x'));
    uint8_t following = 0;
    ASSERT_TRUE(stream.Read(following));
    EXPECT_EQ(following, 'y');
}

TEST(BitStreamStrings, BytesPastTheMessageEndTheStream)
{
    netkit::BitStream written;
    BitStreamWriteString(written, "hello");
    written.WriteCompressed(uint32_t{5});
    // The length is whole, the text is not.
    netkit::BitStream stream = Cut(written, 6);
    std::string text = "old";
    // Cut at 6 bytes, the text is short: the read fails, empties the text and leaves no unread
    // bits, so the following compressed read fails too.
    EXPECT_FALSE(BitStreamReadString(stream, text));
    EXPECT_EQ(text, "");
    EXPECT_EQ(stream.GetNumberOfUnreadBits(), 0u);
    uint32_t next = 0;
    EXPECT_FALSE(stream.ReadCompressed(next));
    netkit::BitStream empty;
    // An empty stream has no length to read and fails.
    EXPECT_FALSE(BitStreamReadString(empty, text));
}
