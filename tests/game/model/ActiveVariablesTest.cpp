/*
 * Checks that active variables keyed by a string hash treat zero as absence, so storing zero
 * erases the entry, and that a name and a literal hash reach the same entry.
 */
#include "game/base/StringHash.h"
#include "game/model/ActiveVariables.h"

#include <gtest/gtest.h>

namespace {

TEST(ActiveVariables, ZeroMeansAbsent)
{
    ActiveVariables variables;
    const uint32_t hash = StringHash("free_re_sp");
    variables.Set(hash, 5);
    ASSERT_NE(variables.Find("free_re_sp"), nullptr);
    EXPECT_EQ(*variables.Find("free_re_sp"), 5);
    EXPECT_EQ(variables.GetValue(hash), 5);
    variables.Set(hash, -3);
    EXPECT_EQ(variables.GetValue(hash), -3);
    // Zero is not stored: the entry goes, Find answers null and GetValue falls back to 0.
    variables.Set(hash, 0);
    EXPECT_EQ(variables.Find("free_re_sp"), nullptr);
    EXPECT_EQ(variables.GetValue(hash), 0);
    EXPECT_TRUE(variables.GetValues().empty());
    variables.Set(hash, 0); // erasing what is absent does nothing
    EXPECT_TRUE(variables.GetValues().empty());
}

TEST(ActiveVariables, NamesAndServerHashesAddressTheSameEntry)
{
    ActiveVariables variables;
    // The entry is set under a literal hash and then found by name, so the test relies on this
    // literal being the hash of auto_repair.
    variables.Set(0xCF052B36u, 1);
    ASSERT_NE(variables.Find("auto_repair"), nullptr);
    EXPECT_EQ(*variables.Find("auto_repair"), 1);
    EXPECT_EQ(variables.Find("auto_collect"), nullptr);
}

} // namespace
