#include "game/model/EntityStorage.h"
#include "game/model/Robot.h"
#include "game/model/WorldContext.h"

#include <gtest/gtest.h>

#include <utility>

// Without a world manager the model's world answers are the ones it gave
// before there was one to ask.
TEST(WorldContext, WithoutAWorldManagerEveryAnswerIsEmpty)
{
    ASSERT_FALSE(HasWorldContext());
    EXPECT_EQ(GetCurrentEntityWorld(), nullptr);
    EXPECT_EQ(FindGlobalEntityById(7), nullptr);
    EXPECT_EQ(GetWorldPrototypes(), nullptr);
    EXPECT_EQ(GetWorldGameSettings(), nullptr);
    EXPECT_EQ(GetNation(0), nullptr);
    EXPECT_EQ(GetEntityByHandle(EntityStorage::kGlobalBit | 1), nullptr);
    EXPECT_EQ(ResolveEntityHandle(EntityStorage::kGlobalBit | 1, nullptr), nullptr);
    EXPECT_EQ(ResolveEntityHandle(1, nullptr), nullptr);

    // The robot names are the manager's: nothing to enter or erase.
    Robot robot;
    RegisterRobotName(robot);
    UnregisterRobot(robot);
}

TEST(WorldContext, WithoutAWorldManagerACrimeAbove5MakesAPirate)
{
    const std::pair<int32_t, int32_t> cases[] = {{-1, 0}, {0, 1}, {1, 2}, {5, 2}, {6, 3}};
    for (const auto& [crime, status] : cases) {
        Robot robot;
        robot.SetParam(Robot::kParamCrime, crime, false);
        EXPECT_EQ(robot.GetCrimeStatus(), status) << crime;
    }
}
