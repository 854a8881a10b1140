#include "game/world/ViewCamera.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Vectors have no equality of their own.
::testing::AssertionResult Same(const engine::Vec3& a, const engine::Vec3& b)
{
    if (a.x == b.x && a.y == b.y && a.z == b.z)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") is not (" << b.x << ", "
                                         << b.y << ", " << b.z << ")";
}

// A camera at the eye looking at the target, as a reset places it.
ViewCamera Looking(engine::Vec3 eye, engine::Vec3 target)
{
    ViewCamera camera;
    camera.firstValue = 79.2f;
    camera.fieldOfView = 60.0f;
    camera.eye[0] = eye.x;
    camera.eye[1] = eye.y;
    camera.eye[2] = eye.z;
    const float at[3] = {target.x, target.y, target.z};
    camera.LookAt(at);
    return camera;
}

float Pitch(const ViewCamera& camera)
{
    return -std::asin(camera.forward[2]) * 57.29578f;
}

float Heading(const ViewCamera& camera)
{
    return std::atan2(camera.forward[1], camera.forward[0]) * 57.29578f;
}

TEST(ViewCamera, ZoomStepsOutsideTheOpenRangeAreIgnoredNotClamped)
{
    // Without a world manager the range is the defaults' 300 to 1600.
    const struct {
        float distance;
        float step;
        bool taken;
        float after;
    } cases[] = {
        {1590.0f, 20.0f, false, 1590.0f}, {1570.0f, 20.0f, true, 1590.0f}, {320.0f, -20.0f, false, 320.0f},
        {340.0f, -20.0f, true, 320.0f},   {1000.0f, -20.0f, true, 980.0f},
    };
    for (const auto& c : cases) {
        ViewCameraDistance = c.distance;
        EXPECT_EQ(ZoomViewCamera(c.step), c.taken) << c.distance << " " << c.step;
        EXPECT_FLOAT_EQ(ViewCameraDistance, c.after) << c.distance << " " << c.step;
    }
    ViewCameraDistance = 1500.0f;
    SetViewCameraHeight(1600.0f);
    EXPECT_FLOAT_EQ(ViewCameraDistance, 1500.0f);
}

TEST(ViewCamera, TheWindowCentreMeetsTheGroundOnTheViewingDirection)
{
    const ViewCamera camera = Looking({100.0f, -900.0f, 1000.0f}, {100.0f, 100.0f, 0.0f});
    engine::Vec3 point;
    engine::Vec3 direction;
    ASSERT_TRUE(camera.ScreenToGround(800, 600, 400, 300, 0.0f, point, &direction));
    EXPECT_NEAR(point.x, 100.0f, 0.01f);
    EXPECT_NEAR(point.y, 100.0f, 0.01f);
    EXPECT_EQ(point.z, 0.0f);
    EXPECT_NEAR(direction.y / direction.z, -1.0f, 1e-4f);

    // At another height the same ray meets the plane further along.
    ASSERT_TRUE(camera.ScreenToGround(800, 600, 400, 300, 500.0f, point));
    EXPECT_NEAR(point.y, -400.0f, 0.01f);
    // Right of the centre lies to the right of the viewing direction.
    ASSERT_TRUE(camera.ScreenToGround(800, 600, 700, 300, 0.0f, point));
    EXPECT_GT(point.x, 100.0f);
}

TEST(ViewCamera, ARayAlongTheHorizonGivesNoPoint)
{
    // Looking level: the centre ray never comes down.
    const ViewCamera camera = Looking({0.0f, 0.0f, 300.0f}, {0.0f, 1000.0f, 300.0f});
    engine::Vec3 point(7.0f, 8.0f, 9.0f);
    engine::Vec3 direction(1.0f, 2.0f, 3.0f);
    EXPECT_FALSE(camera.ScreenToGround(800, 600, 400, 300, 0.0f, point, &direction));
    EXPECT_TRUE(Same(point, engine::Vec3(7.0f, 8.0f, 9.0f)));
    EXPECT_TRUE(Same(direction, engine::Vec3(1.0f, 2.0f, 3.0f)));
    // Below the centre the ray comes down and meets the ground.
    EXPECT_TRUE(camera.ScreenToGround(800, 600, 400, 500, 0.0f, point));
    EXPECT_TRUE(std::isfinite(point.y));
    // An empty window has no centre.
    EXPECT_FALSE(camera.ScreenToGround(1, 1, 0, 0, 0.0f, point));
}

TEST(ViewCamera, AnOrbitPastEightyDegreesKeepsThePitchButTurns)
{
    ViewCamera camera = Looking({0.0f, -1000.0f, 1000.0f}, {0.0f, 0.0f, 0.0f});
    ASSERT_NEAR(Pitch(camera), 45.0f, 0.01f);
    ASSERT_NEAR(Heading(camera), 90.0f, 0.01f);

    // 40 pixels down the window: 10 degrees more pitch, taken.
    camera.Orbit(0.0f, 40.0f);
    EXPECT_NEAR(Pitch(camera), 55.0f, 0.05f);
    // Another 120 pixels would reach 85 degrees: the pitch stays, the yaw
    // of the same drag applies.
    camera.Orbit(40.0f, 120.0f);
    EXPECT_NEAR(Pitch(camera), 55.0f, 0.05f);
    EXPECT_NEAR(Heading(camera), 80.0f, 0.05f);
    // The basis stays orthonormal with right level.
    EXPECT_NEAR(camera.right[2], 0.0f, 1e-6f);
    const float dot = camera.right[0] * camera.forward[0] + camera.right[1] * camera.forward[1];
    EXPECT_NEAR(dot, 0.0f, 1e-5f);
    // Upwards the orbit stops before looking up past about 45.6 degrees.
    camera.Orbit(0.0f, -500.0f);
    EXPECT_NEAR(Pitch(camera), 55.0f, 0.05f);
}

} // namespace
