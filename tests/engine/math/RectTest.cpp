/*
 * Checks Rect::equals and Rect::containsPoint. equals treats two rectangles as equal when origin
 * x, origin y, width and height each differ by less than a float epsilon; containsPoint counts
 * points on all four edges as inside but nothing beyond them.
 */
#include "engine/math/Rect.h"

#include <gtest/gtest.h>

using namespace engine;

TEST(Rect, EqualsWhenAllFourValuesAreWithinEpsilon)
{
    const Rect base(10.0f, 20.0f, 1.0f, 1.0f);
    struct Case {
        Rect other;
        bool equal;
    };
    // Gaps of 5e-8 pass. 1.0000001f is the next float above 1, so a gap of exactly one epsilon
    // already fails: the per-value test is strict.
    const Case cases[] = {
        {Rect(10.0f, 20.0f, 1.0f, 1.0f), true},
        {Rect(Vec2(10.0f, 20.0f), Size(1.0f + 5e-8f, 1.0f - 5e-8f)), true},
        {Rect(10.0f, 20.0f, 1.0000001f, 1.0f), false}, // exactly one epsilon apart
        {Rect(10.0f, 20.0f, 1.0f, 1.0000001f), false},
        {Rect(10.001f, 20.0f, 1.0f, 1.0f), false},
        {Rect(10.0f, 20.001f, 1.0f, 1.0f), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(base.equals(c.other), c.equal) << c.other.origin.x << "," << c.other.origin.y << " "
                                                 << c.other.size.width << "x" << c.other.size.height;
    }

    // The window's mouse capture treats a viewport this close to zero as unset.
    EXPECT_TRUE(Rect(1e-8f, 0.0f, -1e-8f, 0.0f).equals(Rect::ZERO));
    EXPECT_FALSE(Rect(0.0f, 0.0f, 1.0f, 0.0f).equals(Rect::ZERO));
}

TEST(Rect, ContainsPointIncludesAllFourEdges)
{
    // Spans x from 10 to 40 (10 + 30) and y from 20 to 60 (20 + 40), which gives the corners
    // (10,20) and (40,60) below.
    const Rect r(10.0f, 20.0f, 30.0f, 40.0f);
    struct Case {
        Vec2 point;
        bool inside;
    };
    const Case cases[] = {
        {{25.0f, 40.0f}, true},
        {{10.0f, 20.0f}, true}, // lower-left corner
        {{40.0f, 60.0f}, true}, // upper-right corner
        {{10.0f, 60.0f}, true},
        {{9.999f, 30.0f}, false},
        {{40.001f, 30.0f}, false},
        {{20.0f, 19.999f}, false},
        {{20.0f, 60.001f}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(r.containsPoint(c.point), c.inside) << c.point.x << "," << c.point.y;
    }

    // A rectangle without area still holds its own origin.
    EXPECT_TRUE(Rect::ZERO.containsPoint(Vec2::ZERO));
    // 1e-30 is far below epsilon yet counts as outside, so containment compares edges exactly
    // rather than with the tolerance of equals.
    EXPECT_FALSE(Rect::ZERO.containsPoint(Vec2(0.0f, 1e-30f)));
}
