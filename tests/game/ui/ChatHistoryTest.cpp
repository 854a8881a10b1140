/*
 * Checks ChatHistory, which keeps chat lines per channel for the open account and saves each
 * channel to Data/<account>/ch_<channel>.log under the writable path. A log is a run of records,
 * each a flag byte, a four-byte little-endian length and the text; flag 1 marks a dated separator.
 * The fixture points the writable path at a fresh temporary folder and feeds every history its
 * local time from g_now, so the tests fix the dates and timestamps. The tests cover separators,
 * the 999-line cap, damaged logs, failed saves, saves merged between two clients, removals and
 * filling a list dialog from a channel.
 */
#include "game/ui/ChatHistory.h"

#include "game/base/LocalDateTime.h"
#include "game/base/RandomRange.h"
#include "game/ui/DialogButton.h"
#include "game/ui/DialogList.h"
#include "tests/game/ui/UiFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ReadFile.h"
#include "tests/support/TempDir.h"

#include "engine/platform/FileUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using engine::testing::readFile;
using engine::testing::TempDir;

namespace {

// The time that every history reads through Now; tests move it between lines to cross days and
// years.
LocalDateTime g_now;

LocalDateTime Now()
{
    return g_now;
}

// A record's flag and little-endian length.
std::string Head(uint8_t flag, uint32_t length)
{
    // Example: Head(0, 12) gives the bytes 00 0C 00 00 00, with the length's lowest byte first.
    std::string head(1, static_cast<char>(flag));
    for (int shift = 0; shift < 32; shift += 8)
        head += static_cast<char>((length >> shift) & 0xFF);
    return head;
}

std::string Record(uint8_t flag, const std::string& text)
{
    return Head(flag, static_cast<uint32_t>(text.size())) + text;
}

// Chat logs in a writable folder of the test's own, at a local time the
// test sets.
using Texts = std::vector<std::string>;

class ChatHistoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every log lands in this test's own folder.
        engine::FileUtils::getInstance()->setWritablePath(dir.path());
        g_now = {2026, 3, 14, 12, 0, 0};
        SetLocalDateTimeSource(Now);
        // Resets RandomRange so the random rounds of the damaged-log test start from a known
        // state.
        ResetRandomRange();
    }
    void TearDown() override
    {
        // Undoes both hooks so no later test reads g_now or this folder.
        SetLocalDateTimeSource(nullptr);
        engine::FileUtils::getInstance()->setWritablePath("");
    }

    // Follows the layout Save writes: account 7's folder, with one file per channel.
    std::string LogFile(int channel) const { return dir.path() + "Data/7/ch_" + std::to_string(channel) + ".log"; }
    std::vector<std::string> LinesOf(const ChatHistory& history, int channel) const
    {
        std::vector<std::string> texts;
        for (const ChatHistory::Line& line : history.GetLines(channel))
            texts.push_back((line.separator ? "=" : "") + line.text);
        return texts;
    }
    // A history of account "7" loaded from a channel-2 log of these bytes.
    std::vector<std::string> Load(const std::string& bytes)
    {
        // Each call overwrites channel 2's log and reads it into a fresh history, so each call
        // sees only the bytes just written.
        dir.write("Data/7/ch_2.log", bytes);
        ChatHistory history;
        history.Open("7", "Ann");
        return LinesOf(history, 2);
    }

    TempDir dir;
};

} // namespace

TEST_F(ChatHistoryTest, ASeparatorAndOneLineAtNoonSaveAs62Bytes)
{
    ChatHistory history;
    history.Open("7", "Ann");
    // AddLine returns the stored text: the time, two spaces, then the line.
    EXPECT_EQ(history.AddLine("hi", 2), "12:00:00  hi");
    history.Save();
    // The day's first line is preceded by a separator record. Its text is 28 dashes, 2 spaces and
    // a 10-character date, 40 bytes or 45 with its head. The line is 12 bytes or 17 with its head,
    // 62 in all.
    EXPECT_EQ(readFile(LogFile(2)), Record(1, "----------------------------  2026.03.14") + Record(0, "12:00:00  hi"));
    EXPECT_EQ(readFile(LogFile(2)).size(), 62u);
    // Save also creates channel 11's log, though that channel got no line, and leaves no temporary
    // file behind.
    EXPECT_TRUE(std::filesystem::exists(LogFile(11)));
    EXPECT_FALSE(std::filesystem::exists(LogFile(2) + ".tmp"));
}

TEST_F(ChatHistoryTest, OneSeparatorPerDayAndChannelAndNoneOnChannelZero)
{
    ChatHistory history;
    history.Open("7", "Ann");
    // Channels 2 and 3 each get their own separator for 2026.03.14. Each new date on channel 2,
    // across a month, a year end and a new year, gets another.
    history.AddLine("a", 2);
    history.AddLine("b", 2);
    history.AddLine("c", 3);
    g_now = {2026, 3, 15, 0, 0, 1};
    history.AddLine("d", 2);
    g_now = {2026, 12, 31, 23, 59, 59};
    history.AddLine("e", 2);
    g_now = {2027, 1, 1, 0, 0, 0};
    history.AddLine("f", 2);
    // Channel 0 lines are stored as given, with no timestamp and no separator.
    history.AddLine("zero", 0);
    history.AddLine("zero again", 0);
    EXPECT_EQ(LinesOf(history, 2), (Texts{"=----------------------------  2026.03.14", "12:00:00  a", "12:00:00  b",
                                        "=----------------------------  2026.03.15", "00:00:01  d",
                                        "=----------------------------  2026.12.31", "23:59:59  e",
                                        "=----------------------------  2027.01.01", "00:00:00  f"}));
    EXPECT_EQ(LinesOf(history, 3), (Texts{"=----------------------------  2026.03.14", "12:00:00  c"}));
    EXPECT_EQ(LinesOf(history, 0), (Texts{"zero", "zero again"}));
    // Channels 12 and -1 are out of range: nothing is stored and the returned text is empty.
    EXPECT_EQ(history.AddLine("nowhere", 12), "");
    EXPECT_EQ(history.AddLine("nowhere", -1), "");
}

TEST_F(ChatHistoryTest, TheFirstLineOfARunOnTheFirstOfJanuaryIsDatedToo)
{
    g_now = {2027, 1, 1, 9, 30, 0};
    ChatHistory history;
    history.Open("7", "Ann");
    history.AddLine("new year", 5);
    EXPECT_EQ(LinesOf(history, 5), (Texts{"=----------------------------  2027.01.01", "09:30:00  new year"}));
}

TEST_F(ChatHistoryTest, AChannelKeeps999LinesInMemoryAndOnLoading)
{
    ChatHistory history;
    history.Open("7", "Ann");
    // 1000 lines against the cap of 999 drop only the oldest, "0".
    for (int i = 0; i < 1000; ++i)
        history.AddLine(std::to_string(i), 0);
    ASSERT_EQ(history.GetLines(0).size(), 999u);
    EXPECT_EQ(history.GetLines(0).front().text, "1");

    std::string bytes;
    // Loading 1005 records keeps the last 999; 1005 - 999 = 6, so the first one kept is "6".
    for (int i = 0; i < 1005; ++i)
        bytes += Record(0, std::to_string(i));
    const Texts loaded = Load(bytes);
    ASSERT_EQ(loaded.size(), 999u);
    EXPECT_EQ(loaded.front(), "6");
    EXPECT_EQ(loaded.back(), "1004");
}

TEST_F(ChatHistoryTest, OpeningTheOpenAccountSavesAndKeepsTheLines)
{
    ChatHistory history;
    history.Open("7", "Ann");
    history.AddLine("kept", 0);
    // Reopening the open account under a new name saves first, which writes channel 0's log, and
    // keeps the lines in memory.
    history.Open("7", "Anna");
    EXPECT_EQ(history.GetDisplayName(), "Anna");
    EXPECT_EQ(LinesOf(history, 0), Texts{"kept"});
    EXPECT_EQ(readFile(LogFile(0)), Record(0, "kept"));

    // Another account saves this one first and loads its own.
    history.AddLine("more", 0);
    history.Open("8", "Bob");
    EXPECT_TRUE(history.GetLines(0).empty());
    // Both lines come back from the log that was saved when account 8 was opened.
    history.Open("7", "Ann");
    EXPECT_EQ(LinesOf(history, 0), (Texts{"kept", "more"}));
}

TEST_F(ChatHistoryTest, DamagedLogsLoadOnlyTheCompleteRecordsBeforeTheDamage)
{
    const std::string good = Record(1, "day") + Record(0, "one");
    // The longest text a record may hold is one byte under kTextBuffer.
    const std::string longest(ChatHistory::kTextBuffer - 1, 'x');
    struct Case {
        const char* what;
        std::string bytes;
        Texts lines;
    };
    // Each damaged tail is dropped while the complete records before it stay. One header is cut
    // after two of its four length bytes, and one text is five bytes short of its length. Lengths
    // of 16384 and 0xFFFFFFFF end reading too, so the whole "after" record is lost. A lone 0xFF
    // flag byte is passed over, and reading goes on at the next byte.
    const Case cases[] = {
        {"whole", good, {"=day", "one"}},
        {"empty file", "", {}},
        {"cut in the length", good + std::string("\0\5\0", 3), {"=day", "one"}},
        {"cut in the text", good + Head(0, 10) + "short", {"=day", "one"}},
        {"length 16384", good + Head(0, 16384) + std::string(16384, 'y') + Record(0, "after"), {"=day", "one"}},
        {"length 0xFFFFFFFF", good + Head(0, 0xFFFFFFFFu) + "zz", {"=day", "one"}},
        {"flag 0xFF is skipped", Record(0, "a") + std::string(1, '\xFF') + Record(0, "b"), {"a", "b"}},
        {"empty line", Record(0, "") + Record(0, "c"), {"", "c"}},
        {"longest line", Record(0, longest), {longest}},
    };
    for (const Case& test : cases)
        EXPECT_EQ(Load(test.bytes), test.lines) << test.what;

    // Random bytes never read beyond a record or the buffer.
    for (int round = 0; round < 50; ++round) {
        std::string bytes = good;
        // Up to 64 random bytes follow the two good records, and whatever they hold, the good
        // records come back first.
        const int size = RandomRange(0, 64);
        for (int i = 0; i < size; ++i)
            bytes += static_cast<char>(RandomRange(0, 255));
        const Texts loaded = Load(bytes);
        ASSERT_GE(loaded.size(), 2u);
        EXPECT_EQ(loaded[0], "=day");
        EXPECT_EQ(loaded[1], "one");
    }
}

TEST_F(ChatHistoryTest, ASaveThatCannotWriteLeavesTheOldLogWhole)
{
    ChatHistory history;
    history.Open("7", "Ann");
    history.AddLine("first", 0);
    history.Save();
    const std::string saved = readFile(LogFile(0));
    ASSERT_FALSE(saved.empty());

    // A folder where the temporary file would go.
    std::filesystem::create_directory(LogFile(0) + ".tmp");
    // The temporary file cannot be created, so this save fails for channel 0 and the earlier log
    // stays as it was.
    history.AddLine("second", 0);
    history.Save();
    EXPECT_EQ(readFile(LogFile(0)), saved);
    // The other channels are still written.
    history.AddLine("elsewhere", 1);
    history.Save();
    // Channel 1's log, read back as channel 2, holds its separator and "elsewhere": 2 lines.
    EXPECT_EQ(Load(readFile(LogFile(1))).size(), 2u);
}

TEST_F(ChatHistoryTest, AFolderThatCannotBeWrittenIsFoundOutAndEveryLostLogIsLogged)
{
    const struct {
        const char* name;
        std::function<void()> spoil;
        bool writable;
        size_t lostLogs;
    } cases[] = {
        {"writable", [] {}, true, 0},
        // No folder can be made where a file stands.
        {"no folder", [this] { dir.write("Data/7", "x"); }, false, ChatHistory::kChannels},
        {"full disk",
         [this] {
             // Each channel's temporary file points at /dev/full, where writes fail for lack of
             // space; only channel 3 has a line to write.
             std::filesystem::create_directories(dir.path() + "Data/7");
             for (int channel = 0; channel < ChatHistory::kChannels; ++channel)
                 std::filesystem::create_symlink("/dev/full", LogFile(channel) + ".tmp");
         },
         // An empty log takes no room.
         false, 1},
    };
    for (const auto& c : cases) {
        // The Data folder is removed before each case, so nothing spoiled by an earlier case
        // carries over.
        std::filesystem::remove_all(dir.path() + "Data");
        c.spoil();
        ChatHistory history;
        history.Open("7", "Ann");
        history.AddLine("kept?", 3);
        EXPECT_EQ(history.CanSave(), c.writable) << c.name;
        // Afresh: the look took its file away.
        std::filesystem::remove_all(dir.path() + "Data");
        c.spoil();
        engine::testing::LogCapture log;
        EXPECT_EQ(history.Save(), c.writable) << c.name;
        // Each lost log logs one line. When saving fails, channel 3's log, the only one with a
        // line, is among them, and its file exists only when saving works.
        EXPECT_EQ(log.lines().size(), c.lostLogs) << c.name;
        EXPECT_EQ(std::count_if(log.lines().begin(), log.lines().end(),
                                [](const std::string& line) { return line.find("/ch_3.log") != std::string::npos; }),
                  c.writable ? 0 : 1)
            << c.name;
        EXPECT_EQ(std::filesystem::exists(LogFile(3)), c.writable) << c.name;
    }
}

// Two clients of one player on one writable folder: each save keeps what
// the other wrote since, and saving again adds nothing twice.
TEST_F(ChatHistoryTest, TwoClientsOfOnePlayerKeepEachOthersLines)
{
    // Both clients load this one earlier line.
    dir.write("Data/7/ch_2.log", Record(0, "earlier"));
    ChatHistory first;
    ChatHistory second;
    first.Open("7", "Ann");
    second.Open("7", "Ann");
    first.AddLine("a1", 2);
    first.AddLine("a2", 2);
    // The second client's lines are stamped 5 seconds later, so the timestamps show whose line is
    // whose.
    g_now.second = 5;
    second.AddLine("b1", 2);
    second.AddLine("b2", 2);
    EXPECT_TRUE(first.Save());
    // Each client adds its own separator, since neither saw a line of that day before. The second
    // save appends after the first client's lines.
    EXPECT_TRUE(second.Save());

    const std::string separator = Record(1, "----------------------------  2026.03.14");
    const std::string both = Record(0, "earlier") + separator + Record(0, "12:00:00  a1") + Record(0, "12:00:00  a2")
                             + separator + Record(0, "12:00:05  b1") + Record(0, "12:00:05  b2");
    EXPECT_EQ(readFile(LogFile(2)), both);
    // The interface saves once more as it goes.
    EXPECT_TRUE(first.Save());
    EXPECT_TRUE(second.Save());
    EXPECT_EQ(readFile(LogFile(2)), both);
    // The one that saved first shows the other's lines once it saves.
    EXPECT_EQ(LinesOf(first, 2), LinesOf(second, 2));

    g_now.second = 9;
    second.AddLine("b3", 2);
    // b3 is saved before a3, so it comes first in the log.
    first.AddLine("a3", 2);
    EXPECT_TRUE(second.Save());
    EXPECT_TRUE(first.Save());
    EXPECT_EQ(readFile(LogFile(2)), both + Record(0, "12:00:09  b3") + Record(0, "12:00:09  a3"));
    ChatHistory later;
    later.Open("7", "Ann");
    // A new client reads all 9 records: "earlier", two separators and six lines.
    EXPECT_EQ(LinesOf(later, 2).size(), 9u);
}

// Lines a client removes leave the log, and only those: what another client
// wrote meanwhile stays, and alone a client removes the very line it chose.
TEST_F(ChatHistoryTest, RemovalsAreMadeInTheLogAsItIsNow)
{
    // RemoveLine takes a position, so removing position 2 drops the second "x", not the first.
    dir.write("Data/7/ch_0.log", Record(0, "x") + Record(0, "y") + Record(0, "x"));
    ChatHistory alone;
    alone.Open("7", "Ann");
    ASSERT_TRUE(alone.RemoveLine(0, 2));
    EXPECT_TRUE(alone.Save());
    EXPECT_EQ(readFile(LogFile(0)), Record(0, "x") + Record(0, "y"));

    dir.write("Data/7/ch_0.log", Record(0, "old1") + Record(0, "old2") + Record(0, "old3"));
    ChatHistory first;
    ChatHistory second;
    first.Open("7", "Ann");
    second.Open("7", "Ann");
    first.AddLine("a1", 0);
    // After this save the log holds old1, old2, old3, a1.
    EXPECT_TRUE(first.Save());
    ASSERT_TRUE(second.RemoveLine(0, 1));
    second.AddLine("b1", 0);
    second.AddLine("b2", 0);
    // The second client now holds old1, old3, b1, b2, so position 3 is b2. Its save removes old2
    // and b2 from the log as it now is and keeps a1, which it never saw.
    ASSERT_TRUE(second.RemoveLine(0, 3));
    EXPECT_TRUE(second.Save());
    EXPECT_EQ(readFile(LogFile(0)), Record(0, "old1") + Record(0, "old3") + Record(0, "a1") + Record(0, "b1"));
    EXPECT_EQ(LinesOf(second, 0), (Texts{"old1", "old3", "a1", "b1"}));

    // Clearing removes what this client saw, not the line it never saw.
    first.ClearChannel(0);
    first.AddLine("a2", 0);
    EXPECT_TRUE(first.Save());
    EXPECT_EQ(readFile(LogFile(0)), Record(0, "b1") + Record(0, "a2"));
}

TEST_F(ChatHistoryTest, NothingIsSavedWhileNoAccountIsOpen)
{
    ChatHistory history;
    history.AddLine("loose", 0);
    history.Save();
    // Without Open there is no account, and Save does not even create the Data folder.
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "Data"));
}

TEST_F(ChatHistoryTest, TheViewerListsAChannelsLinesWithSeparatorsOnTheirOwnPrototype)
{
    ChatHistory history;
    history.Open("7", "Ann");
    history.AddLine("a", 2);
    history.AddLine("b", 2);
    history.AddLine("elsewhere", 3);

    // Without fonts a row is as high as its prototype's inner border.
    game::testing::UiFixture ui;
    // Prototype, 20 high, draws ordinary lines, and Prototype_1, 30 high, draws separators.
    ui.Declare("Box", 1000, R"(<Box Id="1000" Rect="All">
<List Name="L" Id="10" X="100" Y="100" W="200" H="100">
  <Button Name="Prototype" Id="11" InnerBorderH="20"/>
  <Button Name="Prototype_1" Id="12" InnerBorderH="30"/>
</List></Box>)");
    ASSERT_TRUE(ui.Load());
    ASSERT_TRUE(ui.manager.OpenDialog("Box"));
    // The list's id is the dialog's 1000 plus its local 10.
    auto* list = static_cast<DialogList*>(ui.Item(1010));
    // This stale row shows that FillList empties the list before filling it.
    list->AddRow("stale", 9, true);
    history.FillList(list, 2);
    // Channel 2 holds a separator and two lines, giving three rows. Each row is selectable, takes
    // its index as its value and shows its line's text.
    ASSERT_EQ(list->rows.size(), 3u);
    const int32_t heights[] = {30, 20, 20};
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(list->rows[static_cast<size_t>(i)].value, i);
        EXPECT_TRUE(list->rows[static_cast<size_t>(i)].selectable);
        EXPECT_EQ(list->rows[static_cast<size_t>(i)].height, heights[i]);
        EXPECT_EQ(list->GetRowButton(i)->GetSourceText(), history.GetLines(2)[static_cast<size_t>(i)].text);
    }
    // Channel 12 is out of range, so the list ends up empty.
    history.FillList(list, 12);
    EXPECT_TRUE(list->rows.empty());
}
