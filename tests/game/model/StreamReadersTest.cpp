/*
 * Checks the readers that fill game state from received bit streams: active variables, string
 * variables and an entity's base-level name. Each test writes a stream, then copies its bytes into
 * a fresh stream as a receiver would get them, sometimes cut short. It then checks what the read
 * returns and what it leaves stored. The cut cases show that a pair is stored only once all of it
 * was read, while pairs read before the cut stay.
 */
#include "game/base/StringHash.h"
#include "game/base/BitStreamStrings.h"
#include "game/model/ActiveVariables.h"
#include "game/model/Entity.h"

#include "netkit/BitStream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The first bytes of a written stream as a received message.
netkit::BitStream Cut(const netkit::BitStream& written, uint32_t bytes)
{
    // The copy holds only the first bytes, so reads past them fail as they would on a truncated
    // message.
    return netkit::BitStream(written.GetData(), bytes);
}

netkit::BitStream Received(const netkit::BitStream& written)
{
    // Copies every byte used, so the receiver sees the whole message and nothing more.
    return Cut(written, written.GetNumberOfBytesUsed());
}

netkit::BitStream Variables(const std::vector<std::pair<uint32_t, uint32_t>>& pairs, uint32_t count)
{
    // Layout that ActiveVariables::Read expects: a presence bit, the compressed count, then a
    // compressed hash and value for each pair. The count is passed apart from the pairs so a test
    // can send a count that disagrees with them.
    netkit::BitStream stream;
    stream.Write(true);
    stream.WriteCompressed(count);
    for (const auto& [hash, value] : pairs) {
        stream.WriteCompressed(hash);
        stream.WriteCompressed(value);
    }
    return stream;
}

TEST(ActiveVariablesRead, StoresNonZeroPairsUnderTheirHash)
{
    // Three pairs: one set to 1, one set to 0 on a hash that already holds 9, and one with a large
    // unsigned value.
    netkit::BitStream stream = Received(Variables({{0xCF052B36u, 1}, {StringHash("free_re_sp"), 0}, {7, 0xFFFFFFFEu}}, 3));
    ActiveVariables variables;
    variables.Set(StringHash("free_re_sp"), 9);
    EXPECT_TRUE(variables.Read(stream));
    ASSERT_NE(variables.Find("auto_repair"), nullptr);
    EXPECT_EQ(*variables.Find("auto_repair"), 1);
    // A streamed 0 stores nothing and leaves what was there.
    EXPECT_EQ(variables.GetValue(StringHash("free_re_sp")), 9);
    // 0xFFFFFFFE is streamed unsigned and read back as the signed -2.
    EXPECT_EQ(variables.GetValue(7), -2);
    // The preset entry plus the two non-zero pairs make three.
    EXPECT_EQ(variables.GetValues().size(), 3u);
}

TEST(ActiveVariablesRead, AbsentBitReadsNothingMore)
{
    netkit::BitStream written;
    // A false presence bit means the count written after it must stay unread.
    written.Write(false);
    written.WriteCompressed(uint32_t{5});
    netkit::BitStream stream = Received(written);
    ActiveVariables variables;
    EXPECT_TRUE(variables.Read(stream));
    EXPECT_TRUE(variables.GetValues().empty());
    uint32_t next = 0;
    EXPECT_TRUE(stream.ReadCompressed(next));
    EXPECT_EQ(next, 5u);
}

TEST(ActiveVariablesRead, StreamCutInsideAPairStoresNoneOfIt)
{
    const netkit::BitStream written = Variables({{0x11111111u, 5}, {0x22222222u, 0x33333333u}}, 2);
    const uint32_t full = written.GetNumberOfBytesUsed();
    // Every length short of the full message fails, and at most the first pair, never the second,
    // gets stored.
    for (uint32_t bytes = 0; bytes < full; ++bytes) {
        SCOPED_TRACE(bytes);
        netkit::BitStream stream = Cut(written, bytes);
        ActiveVariables variables;
        EXPECT_FALSE(variables.Read(stream));
        EXPECT_EQ(variables.GetValue(0x22222222u), 0);
        EXPECT_LE(variables.GetValues().size(), 1u);
    }
    // A count larger than the pairs sent stops at the end.
    netkit::BitStream liar = Received(Variables({{0x11111111u, 5}}, 0xFFFFFFFFu));
    ActiveVariables variables;
    // The one real pair is kept although the read fails when the stream ends before the claimed
    // count.
    EXPECT_FALSE(variables.Read(liar));
    EXPECT_EQ(variables.GetValue(0x11111111u), 5);
}

TEST(StringVariablesRead, ReplacesTextsAndStopsOnACutPair)
{
    netkit::BitStream written;
    written.WriteCompressed(uint32_t{2});
    written.WriteCompressed(uint32_t{10});
    BitStreamWriteString(written, "first");
    written.WriteCompressed(uint32_t{11});
    BitStreamWriteString(written, "second");
    StringVariables variables{{10, "old"}};
    netkit::BitStream stream = Received(written);
    EXPECT_TRUE(ReadStringVariables(stream, variables));
    // The old text under 10 is replaced and 11 is added.
    EXPECT_EQ(variables, (StringVariables{{10, "first"}, {11, "second"}}));

    // Two bytes short ends inside the second pair's text, so the read fails but keeps the first
    // pair.
    netkit::BitStream cut = Cut(written, written.GetNumberOfBytesUsed() - 2);
    StringVariables partial;
    EXPECT_FALSE(ReadStringVariables(cut, partial));
    EXPECT_EQ(partial, (StringVariables{{10, "first"}}));

    // A count of 0, or one with the top bit set, reads no pair, succeeds and leaves the map as it
    // was.
    for (const uint32_t count : {0u, 0x80000000u, 0xFFFFFFFFu}) {
        netkit::BitStream none;
        none.WriteCompressed(count);
        netkit::BitStream received = Received(none);
        StringVariables untouched{{1, "kept"}};
        EXPECT_TRUE(ReadStringVariables(received, untouched));
        EXPECT_EQ(untouched, (StringVariables{{1, "kept"}}));
    }
}

TEST(EntityRead, BaseLevelReadsTheNameAndMarksIt)
{
    netkit::BitStream written;
    BitStreamWriteString(written, "Rover");
    Entity entity;
    netkit::BitStream stream = Received(written);
    EXPECT_TRUE(entity.ReadFromStream(stream));
    EXPECT_EQ(entity.GetName(), "Rover");
    // The name bit is the only one set in the change mask.
    EXPECT_EQ(entity.GetChangeMask(), Entity::kChangedName);

    // Two bytes end inside the written string: the read fails and clears the old name rather than
    // keeping it.
    netkit::BitStream cut = Cut(written, 2);
    Entity other;
    other.SetName("Old");
    EXPECT_FALSE(other.ReadFromStream(cut));
    EXPECT_EQ(other.GetName(), "");
}

} // namespace
