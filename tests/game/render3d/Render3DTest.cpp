/*
 * Checks that ClampClipDistances adjusts a near and far clip distance pair in place, over a table
 * of inputs and their expected results.
 */
#include "game/render3d/Render3D.h"

#include <gtest/gtest.h>

namespace {

TEST(Render3D, ClipDistancesAreRoundedUpAndKeptApart)
{
    struct Case {
        float nearIn, farIn, nearOut, farOut;
    };
    // The cases fit this pattern: positive distances rise to whole numbers (2.5 to 3, 3.2 to 4), a
    // non-positive near distance becomes 0.01, and far ends at least one past near (0 becomes
    // 1.01).
    const Case cases[] = {
        {0.004f, 0.5f, 1.0f, 2.0f},
        {0.0f, 0.0f, 0.01f, 1.01f},
        {0.0f, 5.0f, 0.01f, 5.0f},
        {-3.0f, 1000000.0f, 0.01f, 1000000.0f},
        {2.5f, 3.2f, 3.0f, 4.0f},
    };
    for (const Case& c : cases) {
        float nearDistance = c.nearIn;
        float farDistance = c.farIn;
        ClampClipDistances(nearDistance, farDistance);
        EXPECT_FLOAT_EQ(nearDistance, c.nearOut);
        EXPECT_FLOAT_EQ(farDistance, c.farOut);
    }
}

} // namespace
