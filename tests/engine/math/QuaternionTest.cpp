/*
 * Checks Quaternion's default and normalize. A default quaternion is the identity rotation
 * (0,0,0,1), and normalize divides all four parts by the length unless that length is too short,
 * in which case the parts stay as they were.
 */
#include "engine/math/Quaternion.h"

#include <gtest/gtest.h>

using namespace engine;

TEST(Quaternion, DefaultIsNoRotation)
{
    const Quaternion q;
    EXPECT_EQ(q.x, 0.0f);
    EXPECT_EQ(q.y, 0.0f);
    EXPECT_EQ(q.z, 0.0f);
    EXPECT_EQ(q.w, 1.0f);
}

TEST(Quaternion, NormalizeLeavesQuaternionsShorterThanEpsilonAlone)
{
    struct Case {
        Quaternion in, out;
    };
    // Worked case: (1,1,1,1) has length sqrt(4) = 2, so each part becomes 0.5. 2e-6 is normalized
    // but 1e-7 is not, so the cut-off lies between them.
    const Case cases[] = {
        {{0.0f, 0.0f, 0.0f, 2.0f}, {0.0f, 0.0f, 0.0f, 1.0f}},
        {{1.0f, 1.0f, 1.0f, 1.0f}, {0.5f, 0.5f, 0.5f, 0.5f}},
        {{2e-6f, 0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f, 0.0f}},
        {{1e-7f, 0.0f, 0.0f, 0.0f}, {1e-7f, 0.0f, 0.0f, 0.0f}}, // length below 0.000001
        {{0.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        Quaternion q = c.in;
        q.normalize();
        EXPECT_FLOAT_EQ(q.x, c.out.x) << "from x " << c.in.x << " w " << c.in.w;
        EXPECT_FLOAT_EQ(q.y, c.out.y) << "from x " << c.in.x << " w " << c.in.w;
        EXPECT_FLOAT_EQ(q.z, c.out.z) << "from x " << c.in.x << " w " << c.in.w;
        EXPECT_FLOAT_EQ(q.w, c.out.w) << "from x " << c.in.x << " w " << c.in.w;
    }
}
