/*
 * Tests Data as an owning byte buffer: fastSet takes over a buffer, copy and copy construction or
 * assignment make deep copies, and moves leave the source empty. mallocText returns an
 * unterminated buffer from malloc, sized exactly to the text, which fastSet then owns and frees.
 * textOf reads exactly getSize bytes, so no terminator is needed.
 */
#include "engine/base/Data.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

using namespace engine;

namespace {

unsigned char* mallocText(const char* text)
{
    const size_t size = std::strlen(text);
    // No room is kept for a terminator, so these bytes must never be read as a C string.
    auto* bytes = static_cast<unsigned char*>(std::malloc(size));
    std::memcpy(bytes, text, size);
    return bytes;
}

std::string textOf(const Data& d)
{
    return std::string(reinterpret_cast<const char*>(d.getBytes()), static_cast<size_t>(d.getSize()));
}

} // namespace

TEST(Data, StartsEmpty)
{
    Data d;
    EXPECT_EQ(d.getBytes(), nullptr);
    EXPECT_EQ(d.getSize(), 0);
    EXPECT_EQ(Data::Null.getBytes(), nullptr);
    EXPECT_EQ(Data::Null.getSize(), 0);
}

// A buffer left behind would be reported by the leak checker at exit.
TEST(Data, FastSetTakesTheBufferAndFreesTheOldOne)
{
    Data d;
    unsigned char* first = mallocText("first");
    // Data now owns first and frees it when replaced or destroyed.
    d.fastSet(first, 5);
    EXPECT_EQ(d.getBytes(), first);
    EXPECT_EQ(textOf(d), "first");

    // Replacing the buffer frees first, so no leak is reported.
    d.fastSet(mallocText("second"), 6);
    EXPECT_EQ(textOf(d), "second");

    // Setting the held buffer again must not free it.
    d.fastSet(d.getBytes(), 3);
    EXPECT_EQ(textOf(d), "sec");
}

TEST(Data, CopiesAreDeep)
{
    Data source;
    source.copy(reinterpret_cast<const unsigned char*>("bytes"), 5);
    Data copy(source);
    // Distinct pointers show the copy has its own buffer, so writing through it leaves the source
    // untouched.
    ASSERT_NE(copy.getBytes(), source.getBytes());
    copy.getBytes()[0] = 'B';
    EXPECT_EQ(textOf(source), "bytes");
    EXPECT_EQ(textOf(copy), "Bytes");

    Data assigned;
    assigned.copy(reinterpret_cast<const unsigned char*>("old"), 3);
    assigned = source;
    EXPECT_EQ(textOf(assigned), "bytes");

    // Copying the empty Null gives a null buffer, not an empty allocation.
    Data fromNull(Data::Null);
    EXPECT_EQ(fromNull.getBytes(), nullptr);
}

TEST(Data, CopyReplacesTheContent)
{
    Data d;
    d.copy(reinterpret_cast<const unsigned char*>("abcdef"), 6);
    // From its own bytes: the source stays readable until the copy is made.
    d.copy(d.getBytes() + 2, 3);
    EXPECT_EQ(textOf(d), "cde");

    // A zero size empties the Data even though the source pointer is non-null.
    d.copy(reinterpret_cast<const unsigned char*>("x"), 0);
    EXPECT_EQ(d.getBytes(), nullptr);
    EXPECT_EQ(d.getSize(), 0);
}

TEST(Data, MoveLeavesTheSourceEmpty)
{
    Data source;
    source.copy(reinterpret_cast<const unsigned char*>("abc"), 3);
    unsigned char* bytes = source.getBytes();
    Data moved(std::move(source));
    EXPECT_EQ(moved.getBytes(), bytes);
    // The moved-from object keeps neither the pointer nor the size, so its destructor frees
    // nothing.
    EXPECT_EQ(source.getBytes(), nullptr);
    EXPECT_EQ(source.getSize(), 0);

    Data target;
    target.copy(reinterpret_cast<const unsigned char*>("zz"), 2);
    target = std::move(moved);
    EXPECT_EQ(textOf(target), "abc");
    EXPECT_EQ(moved.getSize(), 0);

    target.clear();
    EXPECT_EQ(target.getBytes(), nullptr);
    EXPECT_EQ(target.getSize(), 0);
}
