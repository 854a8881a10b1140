/*
 * Tests the in-memory file reader. Fixed-size little-endian reads fail without moving the cursor,
 * skips are clamped, and strings are length-prefixed. It also covers the 32-bit size limit and
 * loading through the engine's search paths.
 */
#include "game/render3d/FileBuffer.h"

#include "engine/platform/FileUtils.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using engine::testing::TempDir;

namespace {

void assign(FileBuffer& buffer, const std::vector<uint8_t>& bytes)
{
    ASSERT_TRUE(buffer.Assign(bytes.data(), bytes.size()));
}

TEST(FileBuffer, ReadThatDoesNotFitLeavesDestinationAndCursor)
{
    FileBuffer buffer;
    assign(buffer, {1, 2, 3});
    int32_t value = 77;
    float number = 2.5f;
    // Four bytes are needed and three are present, so both reads fail and change nothing.
    EXPECT_FALSE(buffer.Read(value));
    EXPECT_FALSE(buffer.Read(number));
    EXPECT_EQ(value, 77);
    EXPECT_EQ(number, 2.5f);
    EXPECT_EQ(buffer.GetCursor(), 0u);

    uint16_t word = 0;
    EXPECT_TRUE(buffer.Read(word));
    // Little-endian: the bytes 1 then 2 give 0x0201.
    EXPECT_EQ(word, 0x0201);
    uint8_t byte = 0;
    EXPECT_TRUE(buffer.Read(byte));
    EXPECT_EQ(byte, 3);
    EXPECT_FALSE(buffer.Read(byte));
}

TEST(FileBuffer, SkipStopsOnTheLastByte)
{
    FileBuffer buffer;
    assign(buffer, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    // Skips clamp to the last byte rather than going past it, so that byte stays readable.
    buffer.Skip(100);
    EXPECT_EQ(buffer.GetCursor(), 9u);
    uint8_t last = 0;
    EXPECT_TRUE(buffer.Read(last));
    EXPECT_EQ(last, 9);

    // No 32-bit wrap: a huge skip still stops on the last byte.
    buffer.SetCursor(5);
    buffer.Skip(0xFFFFFFFFu);
    EXPECT_EQ(buffer.GetCursor(), 9u);

    FileBuffer empty;
    empty.Skip(5);
    EXPECT_EQ(empty.GetCursor(), 0u);
}

TEST(FileBuffer, StringsEndAtTheirFirstZeroByte)
{
    FileBuffer buffer;
    // A 4-byte length of 5, then five bytes of which the third is zero; the trailing 0xEE is not
    // part of the string.
    assign(buffer, {5, 0, 0, 0, 'a', 'b', 0, 'c', 'd', 0xEE});
    std::string text = "old";
    EXPECT_TRUE(buffer.ReadString(text));
    EXPECT_EQ(text, "ab");
    // The cursor moves over all five counted bytes (4 + 5 = 9), not just up to the zero.
    EXPECT_EQ(buffer.GetCursor(), 9u);
}

TEST(FileBuffer, StringLengthsBeyondTheDataAreRefused)
{
    struct Case {
        std::vector<uint8_t> bytes;
        bool ok;
        std::string text;
        uint32_t cursor;
    };
    // A refused length clears the text and leaves the cursor at 0; a zero length gives an empty
    // string after the 4 length bytes.
    const std::vector<Case> cases = {
        {{0, 0, 0, 0, 'x'}, true, "", 4},
        {{3, 0, 0, 0, 'x', 'y'}, false, "", 0},
        {{0xFF, 0xFF, 0xFF, 0xFF, 'x'}, false, "", 0},   // -1
        {{0, 0, 0, 0x80, 'x'}, false, "", 0},            // INT32_MIN
        {{2, 0, 0}, false, "", 0},
        {{2, 0, 0, 0, 'x', 'y'}, true, "xy", 6},
    };
    for (const Case& c : cases) {
        FileBuffer buffer;
        assign(buffer, c.bytes);
        std::string text = "old";
        EXPECT_EQ(buffer.ReadString(text), c.ok);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(buffer.GetCursor(), c.cursor);
    }
}

TEST(FileBuffer, FourGibibytesOrMoreAreNotTaken)
{
    // Offsets are 32-bit; the size is refused before a byte is read.
    FileBuffer buffer;
    const uint8_t byte = 0;
    // The pointer covers one byte, but nothing is read because the size is checked first.
    EXPECT_FALSE(buffer.Assign(&byte, size_t{1} << 32));
    EXPECT_EQ(buffer.GetSize(), 0u);
    EXPECT_TRUE(buffer.Assign(&byte, 1));
    EXPECT_EQ(buffer.GetSize(), 1u);
}

TEST(FileBuffer, LoadsAFileThroughTheSearchPaths)
{
    TempDir dir;
    dir.write("worlds/data.bin", std::string("\x04\x00\x00\x00", 4));
    engine::FileUtils::getInstance()->setSearchPaths({dir.path()});

    FileBuffer buffer;
    EXPECT_FALSE(buffer.Load("worlds/missing.bin"));
    ASSERT_TRUE(buffer.Load("worlds/data.bin"));
    int32_t value = 0;
    EXPECT_TRUE(buffer.Read(value));
    EXPECT_EQ(value, 4);

    // An empty file does not load.
    dir.write("empty.bin", "");
    FileBuffer empty;
    EXPECT_FALSE(empty.Load("empty.bin"));
    // After Free the buffer is empty and reads fail.
    buffer.Free();
    EXPECT_EQ(buffer.GetSize(), 0u);
    EXPECT_FALSE(buffer.Read(value));
}

} // namespace
