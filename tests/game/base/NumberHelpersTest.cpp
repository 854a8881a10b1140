/*
 * Tests the seeded range generator, the smoothing step and the ground-plane direction. A reset
 * puts the generator back at a fixed start, so the same calls give the same values. The smoothing
 * step moves the value toward the target without crossing it and updates the caller's velocity.
 * The direction drops the height and normalises what is left.
 */
#include "game/base/MotionHelpers.h"
#include "game/base/RandomRange.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

TEST(RandomRange, RepeatsTheSameSequenceFromAFreshState)
{
    // The expected values hold only for this exact sequence of calls after a reset.
    ResetRandomRange();
    std::vector<int> hundred;
    for (int i = 0; i < 5; ++i)
        hundred.push_back(RandomRange(0, 99));
    EXPECT_EQ(hundred, (std::vector<int>{51, 17, 30, 53, 94}));

    ResetRandomRange();
    std::vector<int> coin;
    for (int i = 0; i < 4; ++i)
        coin.push_back(RandomRange(0, 1));
    EXPECT_EQ(coin, (std::vector<int>{1, 0, 0, 1}));
}

TEST(RandomRange, StaysWithinItsBounds)
{
    ResetRandomRange();
    for (int i = 0; i < 200; ++i) {
        // A range of a single value gives that value, and the full non-negative int range must not
        // overflow into negatives.
        EXPECT_EQ(RandomRange(5, 5), 5);
        const int value = RandomRange(-3, 3);
        EXPECT_GE(value, -3);
        EXPECT_LE(value, 3);
        const int wide = RandomRange(0, 2147483647);
        EXPECT_GE(wide, 0);
    }
}

TEST(SmoothDamp, ApproachesWithoutPassingTheTarget)
{
    struct Case {
        float velocity;
        float current;
        float target;
        float smoothTime;
        float maximumSpeed;
        float frameTime;
    };
    const Case cases[] = {
        {0.0f, 10.0f, 10.0f, 0.3f, 300.0f, 0.016f}, // at the target
        {0.0f, 0.0f, 100.0f, 0.3f, 300.0f, 0.016f},
        {0.0f, 100.0f, 0.0f, 0.05f, 2000.0f, 0.04f},
        {50.0f, 0.0f, 1.0f, 0.0f, 300.0f, 1.0f},   // smooth time floored, would overshoot
        {0.0f, 0.0f, 1000.0f, 0.3f, 10.0f, 0.016f}, // change limited to 10 x 0.3
    };
    for (const Case& c : cases) {
        float velocity = c.velocity;
        const float result = SmoothDamp(velocity, c.current, c.target, c.smoothTime, c.maximumSpeed, c.frameTime);
        // At the target, the result is exactly the target and the velocity stays at zero.
        if (c.current == c.target) {
            EXPECT_EQ(result, c.target);
            EXPECT_EQ(velocity, 0.0f);
            continue;
        }
        // Otherwise the result must lie between current and target, inclusive, checked in
        // whichever direction the target lies.
        const bool rising = c.target > c.current;
        EXPECT_TRUE(rising ? result <= c.target : result >= c.target) << result;
        EXPECT_TRUE(rising ? result >= c.current : result <= c.current) << result;
    }

    float velocity = 0.0f;
    // With maximum speed 10 and smooth time 0.3 the change is held to 10 × 0.3 = 3, so from 0
    // toward 1000 the result stays below 3.
    const float limited = SmoothDamp(velocity, 0.0f, 1000.0f, 0.3f, 10.0f, 0.016f);
    EXPECT_LT(limited, 3.0f);
}

TEST(Direction2D, NormalisesTheGroundDirectionUnlessItIsZero)
{
    const float from[3] = {1.0f, 1.0f, 5.0f};
    const float to[3] = {4.0f, 5.0f, -7.0f};
    float out[3] = {9.0f, 9.0f, 9.0f};
    // From (1,1) to (4,5) the ground offset is (3,4), with length 5, giving (0.6, 0.8); the height
    // difference is dropped and z is set to 0.
    Direction2D(from, to, out);
    EXPECT_FLOAT_EQ(out[0], 0.6f);
    EXPECT_FLOAT_EQ(out[1], 0.8f);
    EXPECT_EQ(out[2], 0.0f);

    // Equal points give an all-zero vector; the 9s left in out from before show that every
    // component is written.
    Direction2D(from, from, out);
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(out[1], 0.0f);
    EXPECT_EQ(out[2], 0.0f);
}
