/*
 * Checks UpdatePacerTick, which decides on each call whether a paced run happens at n runs per
 * window on a millisecond clock. A helper calls one fresh pacer at fixed steps and records the run
 * times. The tests check the gaps between runs, how long a fresh pacer waits, and that a long
 * pause gives one run and then the earlier rate, reading elapsed to see the pause is not carried
 * forward.
 */
#include "game/world/UpdatePacer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The times at which a fresh pacer ran, called every step ms from start.
std::vector<uint32_t> runTimes(uint32_t n, uint32_t start, uint32_t step, uint32_t until)
{
    UpdatePacer pacer;
    std::vector<uint32_t> runs;
    for (uint32_t now = start; now < until; now += step) {
        if (UpdatePacerTick(pacer, n, now))
            runs.push_back(now);
    }
    return runs;
}

TEST(UpdatePacer, OneRunPerWindowCalledEvery40MsRunsFirstThenAfter560ThenEvery520)
{
    const std::vector<uint32_t> runs = runTimes(1, 50000, 40, 52700);
    ASSERT_GE(runs.size(), 5u);
    EXPECT_EQ(runs[0], 50000u);
    EXPECT_EQ(runs[1] - runs[0], 560u);
    for (size_t i = 2; i < runs.size(); ++i)
        EXPECT_EQ(runs[i] - runs[i - 1], 520u) << i;
}

TEST(UpdatePacer, TenRunsPerWindowCalledEvery16MsRunAbout10Point8TimesASecond)
{
    const std::vector<uint32_t> runs = runTimes(10, 50000, 16, 110000);
    ASSERT_GE(runs.size(), 5u);
    EXPECT_EQ(runs[0], 50000u);
    for (size_t i = 1; i <= 4; ++i)
        EXPECT_EQ(runs[i] - runs[i - 1], 112u) << i;
    // 110000 - 50000 ms is 60 s, so 10.6 to 11 a second means 636 to 660 runs, though the first
    // gaps are 112 ms each.
    const double perSecond = static_cast<double>(runs.size()) / 60.0;
    EXPECT_GT(perSecond, 10.6);
    EXPECT_LT(perSecond, 11.0);
}

TEST(UpdatePacer, AFreshPacerWaitsFor1000OverNFromTheClockStart)
{
    UpdatePacer pacer;
    // With n = 4 the wait is 1000 / 4 = 250 ms from clock 0: reaching 250 is not enough, 251 is.
    EXPECT_FALSE(UpdatePacerTick(pacer, 4, 200));
    EXPECT_FALSE(UpdatePacerTick(pacer, 4, 250));
    EXPECT_TRUE(UpdatePacerTick(pacer, 4, 251));
}

TEST(UpdatePacer, AfterALongPauseRunsOnceAndGoesOnAsBefore)
{
    for (const uint32_t n : {1u, 3u, 10u}) {
        UpdatePacer pacer;
        uint32_t now = 50000;
        int before = 0;
        for (int i = 0; i < 250; ++i, now += 40)
            before += UpdatePacerTick(pacer, n, now) ? 1 : 0;
        now += 5000;
        EXPECT_TRUE(UpdatePacerTick(pacer, n, now)) << n;
        now += 40;
        EXPECT_FALSE(UpdatePacerTick(pacer, n, now)) << n;
        int after = 0;
        for (int i = 0; i < 250; ++i) {
            now += 40;
            after += UpdatePacerTick(pacer, n, now) ? 1 : 0;
            ASSERT_LE(pacer.elapsed, 1040u) << n;
        }
        EXPECT_NEAR(after, before, 1) << n;
    }
}

} // namespace
