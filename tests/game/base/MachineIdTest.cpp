/*
 * Tests reading the machine GUID. The first listed file that holds exactly 32 hex digits on one
 * line, with an optional trailing newline, gives them as dashed 8-4-4-4-12 text with a zero byte
 * kept at the end, 37 characters in all. Files that do not qualify are passed over. Missing files
 * and an empty list give "BAD_UNIQUE".
 */
#include "game/base/MachineId.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

using engine::testing::TempDir;

TEST(MachineId, ThirtyTwoHexDigitsGiveGuidTextWithItsZeroByte)
{
    TempDir dir;
    // Letter case is kept as written; this id mixes lower-case and upper-case digits.
    const std::string file = dir.write("machine-id", "0123456789abcdef0123456789ABCDEF\n");
    const std::string id = ReadMachineGuid({file});
    ASSERT_EQ(id.size(), 37u);
    EXPECT_EQ(id, std::string("01234567-89ab-cdef-0123-456789ABCDEF") + '\0');
    EXPECT_EQ(id.back(), '\0');
}

TEST(MachineId, AFileWithoutAnIdGivesTheNextFileOrBadUnique)
{
    TempDir dir;
    const std::string good = dir.write("good", "ffffffffffffffffffffffffffffffff");
    const struct {
        const char* name;
        const char* contents;
    } bad[] = {
        {"empty", ""},
        {"garbage", "not a machine id at all\n"},
        {"short", "0123456789abcdef0123456789abcde\n"},
        {"long", "0123456789abcdef0123456789abcdef0\n"},
        {"not-hex", "0123456789abcdef0123456789abcdeg\n"},
        {"two-lines", "0123456789abcdef0123456789abcdef\nx\n"},
    };
    for (const auto& c : bad) {
        const std::string file = dir.write(c.name, c.contents);
        EXPECT_EQ(ReadMachineGuid({file}), "BAD_UNIQUE") << c.name;
        // A bad file is not fatal; the next file in the list supplies the id.
        EXPECT_EQ(ReadMachineGuid({file, good}), std::string("ffffffff-ffff-ffff-ffff-ffffffffffff") + '\0') << c.name;
    }
    EXPECT_EQ(ReadMachineGuid({dir.path() + "missing"}), "BAD_UNIQUE");
    EXPECT_EQ(ReadMachineGuid({}), "BAD_UNIQUE");
}

TEST(MachineId, TheSystemsIdIsReadOnceInEitherForm)
{
    const std::string id = GetMachineId();
    // The real system may have no id, so either form is accepted, and the second call must give
    // the same value.
    EXPECT_TRUE(id == "BAD_UNIQUE" || (id.size() == 37 && id.back() == '\0')) << id;
    EXPECT_EQ(GetMachineId(), id);
}
