#include "game/screens/LoadingSplash.h"

#include "engine/base/Director.h"
#include "tests/support/FakeClock.h"

#include <gtest/gtest.h>

namespace {

void expectRect(const SplashRect& rect, float x, float y, float width, float height, float tolerance = 0.05f)
{
    EXPECT_NEAR(rect.x, x, tolerance);
    EXPECT_NEAR(rect.y, y, tolerance);
    EXPECT_NEAR(rect.width, width, tolerance);
    EXPECT_NEAR(rect.height, height, tolerance);
}

} // namespace

TEST(LoadingSplash, A4To3WindowCutsTheBackgroundAtBothSides)
{
    const SplashLayout layout = ComputeSplashLayout(1024.0f, 768.0f);
    EXPECT_NEAR(layout.backgroundScale, 0.711f, 0.0005f);
    expectRect(layout.background, -170.7f, 0.0f, 1365.3f, 768.0f);
    EXPECT_FLOAT_EQ(layout.scale, 1.28f);
    // 60 units square, 20 units from the right and bottom edges.
    expectRect(layout.progress, 1024.0f - 76.8f - 25.6f, 768.0f - 76.8f - 25.6f, 76.8f, 76.8f, 0.001f);
}

TEST(LoadingSplash, AFullHdWindowIsTheBackgroundAndAWiderOneCutsItAtTheBottom)
{
    SplashLayout layout = ComputeSplashLayout(1920.0f, 1080.0f);
    expectRect(layout.background, 0.0f, 0.0f, 1920.0f, 1080.0f, 0.0f);
    // The smaller factor: min(2.4, 1.8).
    expectRect(layout.progress, 1776.0f, 936.0f, 108.0f, 108.0f, 0.0f);

    layout = ComputeSplashLayout(1280.0f, 480.0f);
    expectRect(layout.background, 0.0f, 0.0f, 1280.0f, 720.0f, 0.001f);
}

TEST(LoadingSplash, FramesSwitchOnceMoreThanThePeriodHasPassed)
{
    engine::testing::FakeClock clock;
    SplashFrameTimer timer;
    timer.period = 100;
    timer.lastSwitch = SplashClock();

    clock.advanceSeconds(0.1);
    timer.Advance(24, SplashClock());
    EXPECT_EQ(timer.index, 0);
    clock.advanceSeconds(0.001);
    timer.Advance(24, SplashClock());
    EXPECT_EQ(timer.index, 1);
    EXPECT_EQ(timer.lastSwitch, SplashClock());

    // The last frame is followed by the first.
    timer.index = 23;
    clock.advanceSeconds(0.5);
    timer.Advance(24, SplashClock());
    EXPECT_EQ(timer.index, 0);

    // A single frame never switches.
    SplashFrameTimer single;
    clock.advanceSeconds(10.0);
    single.Advance(1, SplashClock());
    EXPECT_EQ(single.index, 0);
    EXPECT_EQ(single.lastSwitch, 0);

    // A clock that went back (the client's started) starts the wait anew.
    timer.lastSwitch = SplashClock() + 5000;
    timer.Advance(24, SplashClock());
    EXPECT_EQ(timer.index, 0);
    EXPECT_EQ(timer.lastSwitch, SplashClock());
}

TEST(LoadingSplash, HoldAndReleaseAreIdempotentAndRestoreTheSavedInterval)
{
    engine::Director* director = engine::Director::getInstance();
    director->setAnimationInterval(1.0f / 60.0f);
    LoadingSplash splash;
    EXPECT_FALSE(splash.HoldsFrameInterval());

    splash.HoldFrameInterval();
    EXPECT_TRUE(splash.HoldsFrameInterval());
    EXPECT_FLOAT_EQ(director->getAnimationInterval(), 0.041666668f);
    // A second hold does not take 1/24 s as the interval to restore.
    splash.HoldFrameInterval();
    splash.ReleaseFrameInterval();
    EXPECT_FALSE(splash.HoldsFrameInterval());
    EXPECT_FLOAT_EQ(director->getAnimationInterval(), 1.0f / 60.0f);

    // A release without a hold leaves the interval alone.
    director->setAnimationInterval(0.001f);
    splash.ReleaseFrameInterval();
    EXPECT_FLOAT_EQ(director->getAnimationInterval(), 0.001f);
}
