/*
 * Checks that Size::equals accepts width and height gaps below a float epsilon and rejects a gap
 * of one epsilon or more, and that == and != tell swapped dimensions apart.
 */
#include "engine/math/Size.h"

#include <gtest/gtest.h>

using namespace engine;

TEST(Size, EqualsWithinSinglePrecisionEpsilonPerDimension)
{
    struct Case {
        Size a, b;
        bool equal;
    };
    const Case cases[] = {
        {{800.0f, 600.0f}, {800.0f, 600.0f}, true},
        {{0.0f, 0.0f}, {1e-7f, -1e-7f}, true},
        {{1.0f, 1.0f}, {1.0f, 1.0000001f}, false},
        {{0.0f, 0.0f}, {2e-7f, 0.0f}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a.equals(c.b), c.equal) << c.a.width << "x" << c.a.height << " vs " << c.b.width << "x"
                                            << c.b.height;
    }
    EXPECT_EQ(Size::ZERO, Size(0.0f, 0.0f));
    EXPECT_NE(Size(1.0f, 2.0f), Size(2.0f, 1.0f));
}
