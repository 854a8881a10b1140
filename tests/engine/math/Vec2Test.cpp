/*
 * Checks Vec2::equals, which tolerates per-component gaps below a float epsilon, along with
 * component-wise addition and the == and != operators.
 */
#include "engine/math/Vec2.h"

#include <gtest/gtest.h>

using namespace engine;

TEST(Vec2, EqualsWithinSinglePrecisionEpsilonPerComponent)
{
    struct Case {
        Vec2 a, b;
        bool equal;
    };
    const Case cases[] = {
        {{1.0f, 2.0f}, {1.0f, 2.0f}, true},
        {{0.5f, 0.5f}, {0.5f + 5e-8f, 0.5f - 5e-8f}, true},
        // One step above 1 differs by exactly the epsilon, which is not less than it.
        {{1.0f, 0.0f}, {1.0000001f, 0.0f}, false},
        {{0.0f, 0.0f}, {0.0f, 2e-7f}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a.equals(c.b), c.equal) << c.a.x << "," << c.a.y << " vs " << c.b.x << "," << c.b.y;
        // Swapping the operands must give the same answer, so the tolerance does not depend on
        // which vector calls equals.
        EXPECT_EQ(c.b.equals(c.a), c.equal);
    }
}

TEST(Vec2, AddsAndComparesComponentWise)
{
    EXPECT_EQ(Vec2(1.5f, -2.0f) + Vec2(0.5f, 3.0f), Vec2(2.0f, 1.0f));
    EXPECT_NE(Vec2(1.0f, 2.0f), Vec2(1.0f, 2.0000002f));
    EXPECT_EQ(Vec2::ZERO, Vec2(0.0f, 0.0f));
}
