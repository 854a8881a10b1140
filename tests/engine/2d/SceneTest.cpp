#include "engine/2d/Scene.h"
#include "engine/base/Director.h"

#include <gtest/gtest.h>

using namespace engine;

TEST(Scene, DescribesItselfWithLowerCaseTag)
{
    Scene* scene = Scene::create();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->getDescription(), "<Scene | tag = -1>");
    scene->setTag(3);
    EXPECT_EQ(scene->getDescription(), "<Scene | tag = 3>");
}

TEST(Scene, CoversTheWindowAroundItsCentre)
{
    Scene* scene = Scene::create();
    EXPECT_TRUE(scene->isIgnoreAnchorPointForPosition());
    EXPECT_EQ(scene->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(scene->getContentSize(), Director::getInstance()->getWinSize());
    EXPECT_EQ(scene->getReferenceCount(), 1u);
}
