/*
 * Checks logging: the text that reaches stdout and registered sinks, the length limit on one
 * message, non-ASCII bytes, sink removal, and Console keeping lines only while sending debug
 * strings is on.
 */
#include "engine/base/Console.h"
#include "engine/base/Log.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;
using engine::testing::LogCapture;

TEST(Log, LongLineIsCutAt16380CharactersPlusNewline)
{
    LogCapture capture;
    ::testing::internal::CaptureStdout();
    std::string text(20000, 'x');
    // A 20000-character message is cut to 16380 characters, a newline is still appended, and the
    // capture sink receives the same text as one line.
    log("%s", text.c_str());
    std::string out = ::testing::internal::GetCapturedStdout();

    std::string expected = std::string(16380, 'x') + "\n";
    EXPECT_EQ(out, expected);
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(capture.lines()[0], expected);
}

TEST(Log, CyrillicTextPassesByteForByte)
{
    ::testing::internal::CaptureStdout();
    // UTF-8 bytes in both the format and the argument come out unchanged.
    log("Привет, %s: %d", "мир", 42);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Привет, мир: 42\n");
}

TEST(Log, RemovedSinkNoLongerReceives)
{
    std::vector<std::string> lines;
    // The returned id is the only handle for removing this sink.
    int id = addLogSink([&](const std::string& line) { lines.push_back(line); });
    ::testing::internal::CaptureStdout();
    log("one");
    removeLogSink(id);
    log("two");
    ::testing::internal::GetCapturedStdout();
    // Stdout was discarded; only the sink's lines are checked, and "two" came after the removal.
    EXPECT_EQ(lines, std::vector<std::string>{"one\n"});
}

TEST(Console, KeepsLinesOnlyWhenSendingDebugStrings)
{
    Console console;
    console.log("dropped");
    EXPECT_TRUE(console.takeDebugStrings().empty());
    console.setSendDebugStrings(true);
    console.log("kept");
    EXPECT_EQ(console.takeDebugStrings(), std::list<std::string>{"kept"});
}
