/*
 * Checks ChatStore's channel bits, its 999-line store filtered by a show mask, and its list of
 * sent lines with a cursor.
 */
#include "game/ui/ChatStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

TEST(ChatStore, ChannelBitsCountFromChannelOneAndChannelZeroTakesTheTopBit)
{
    // Channel n from 1 to 32 takes bit n - 1, and channel 0 shares bit 31 with channel 32. Higher
    // channels wrap: 33 takes bit 0, and 255 takes bit (255 - 1) mod 32 = 30.
    const std::pair<int32_t, uint32_t> cases[] = {
        {1, 1u}, {2, 2u}, {9, 256u}, {11, 1024u}, {32, 2147483648u}, {0, 2147483648u}, {33, 1u}, {255, 1u << 30},
    };
    for (const auto& [channel, bit] : cases)
        EXPECT_EQ(ChatStore::ChannelBit(channel), bit) << channel;
}

TEST(ChatStore, TheThousandthLineDropsTheOldestAndTheMaskDecidesWhatShows)
{
    ChatStore store;
    EXPECT_FALSE(store.Add(nullptr, 1));
    EXPECT_TRUE(store.GetLines().empty());
    for (int i = 0; i < 1000; ++i)
        EXPECT_TRUE(store.Add(std::to_string(i).c_str(), 1 + i % 11));
    ASSERT_EQ(store.GetLines().size(), 999u);
    EXPECT_EQ(store.GetLines().front().text, "1");
    EXPECT_EQ(store.GetLines().back().text, "999");

    // Hides only channel 4.
    store.mask = ~ChatStore::ChannelBit(4);
    EXPECT_FALSE(store.Add("hidden", 4));
    EXPECT_TRUE(store.Add("shown", 5));
    EXPECT_FALSE(store.IsShown(4));
    // Stored whether shown or not.
    EXPECT_EQ(store.GetLines()[997].text, "hidden");
    EXPECT_EQ(store.GetLines()[997].channelBit, 8u);
}

TEST(ChatStore, SentLinesKeepNineWithoutRepeatsAndTheCursorAtTheEnd)
{
    ChatStore store;
    // Null and empty texts are ignored.
    store.AddSentLine(nullptr);
    store.AddSentLine("");
    EXPECT_TRUE(store.GetSentLines().empty());
    for (int i = 1; i <= 10; ++i)
        store.AddSentLine(("line " + std::to_string(i)).c_str());
    ASSERT_EQ(store.GetSentLines().size(), 9u);
    EXPECT_EQ(store.GetSentLines().front(), "line 2");
    EXPECT_EQ(store.cursor, 9u);

    store.cursor = 3;
    store.AddSentLine("line 4");
    store.AddSentLine("line 4");
    ASSERT_EQ(store.GetSentLines().size(), 9u);
    EXPECT_EQ(store.GetSentLines().back(), "line 4");
    EXPECT_EQ(std::count(store.GetSentLines().begin(), store.GetSentLines().end(), "line 4"), 1);
    EXPECT_EQ(store.GetSentLines()[2], "line 5");
    EXPECT_EQ(store.cursor, 9u);
    // Exact bytes: a different case is another line.
    store.AddSentLine("LINE 4");
    EXPECT_EQ(store.GetSentLines().front(), "line 3");
}
