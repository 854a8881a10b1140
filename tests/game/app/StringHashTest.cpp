#include "game/app/StringHash.h"

#include <gtest/gtest.h>

TEST(StringHash, IsCrc32FromZeroWithoutFinalInversion)
{
    struct Case {
        std::string_view text;
        uint32_t hash;
    };
    const Case cases[] = {
        {"abc", 0xCA6598D0u},
        {"123456789", 0x2DFD2D88u},
        {"", 0u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StringHash(c.text), c.hash) << c.text;

    // Bytes from 0x80 count as unsigned: a signed char would index the
    // table with a negative value.
    EXPECT_NE(StringHash("\xD0\x90"), StringHash("\x50\x10"));
    EXPECT_EQ(StringHash("\xFF"), 0x2D02EF8Du);
}
