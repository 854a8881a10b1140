/*
 * Checks a scene's defaults and how its camera list follows cameras entering and leaving. A new
 * scene has its default camera as its one child, and that camera joins the list only once the
 * scene is entered. The list stays sorted by depth, keeps the join order for equal depths, and
 * drops a camera that exits. Tests that run a scene through the director hold PurgeAtExit; the
 * others create scenes directly, some holding a DrainPoolAtExit.
 */
#include "engine/2d/Camera.h"
#include "engine/2d/CameraBackgroundBrush.h"
#include "engine/2d/Scene.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"
#include "engine/base/PoolManager.h"
#include "tests/support/DrainPoolAtExit.h"
#include "tests/support/PurgeAtExit.h"

#include <gtest/gtest.h>

#include <vector>

using namespace engine;
using engine::testing::DrainPoolAtExit;
using engine::testing::PurgeAtExit;

TEST(Scene, DescribesItselfWithLowerCaseTag)
{
    Scene* scene = Scene::create();
    ASSERT_NE(scene, nullptr);
    // An untagged scene reports tag -1.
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
    // The count of 1 is the factory's own reference, which is still pending its autorelease.
    EXPECT_EQ(scene->getReferenceCount(), 1u);
}

TEST(Scene, StartsWithItsDefaultCameraAsOnlyChild)
{
    DrainPoolAtExit drain;
    Scene* scene = Scene::create();
    ASSERT_EQ(scene->getChildrenCount(), 1u);
    Camera* camera = scene->getDefaultCamera();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(scene->getChildren().at(0), camera);
    EXPECT_EQ(camera->getLocalZOrder(), 0);
    EXPECT_EQ(camera->getDepth(), 0);
    EXPECT_EQ(camera->getCameraFlag(), 1);
    ASSERT_NE(camera->getBackgroundBrush(), nullptr);
    EXPECT_EQ(camera->getBackgroundBrush()->getBrushType(), CameraBackgroundBrush::BrushType::DEPTH);
    // The camera joins the camera list when the scene enters.
    EXPECT_TRUE(scene->getCameras().empty());
}

TEST(Scene, CamerasJoinOnEnterLeaveOnExitAndSortByDepth)
{
    PurgeAtExit purge;
    Director* director = Director::getInstance();
    Scene* scene = Scene::create();
    // runWithScene followed by setNextScene makes the scene the running one, so it is entered and
    // its cameras join the list.
    director->runWithScene(scene);
    director->setNextScene();
    Camera* defaultCamera = scene->getDefaultCamera();
    EXPECT_EQ(scene->getCameras(), (std::vector<Camera*>{defaultCamera}));

    Camera* sameDepth = Camera::create();
    Camera* behind = Camera::create();
    behind->setDepth(-1);
    scene->addChild(sameDepth);
    scene->addChild(behind);
    // behind (-1) sorts first. sameDepth ties with the default camera at 0 and follows it because
    // it joined later.
    EXPECT_EQ(scene->getCameras(), (std::vector<Camera*>{behind, defaultCamera, sameDepth}));

    // A depth change re-sorts; a camera joins a scene's list only once.
    sameDepth->setDepth(-2);
    // Calling setScene again for a camera already listed must not add a duplicate.
    sameDepth->setScene(scene);
    EXPECT_EQ(scene->getCameras(), (std::vector<Camera*>{sameDepth, behind, defaultCamera}));

    behind->removeFromParent();
    EXPECT_EQ(scene->getCameras(), (std::vector<Camera*>{sameDepth, defaultCamera}));
}

// Checks that removeAllChildren takes out every child except the default camera, both before and
// while the scene runs.
TEST(Scene, RemovingAllChildrenKeepsTheDefaultCamera)
{
    PurgeAtExit purge;
    Director* director = Director::getInstance();
    Scene* scene = Scene::create();
    Camera* camera = scene->getDefaultCamera();
    scene->addChild(Scene::create());
    scene->removeAllChildren();
    EXPECT_EQ(scene->getChildrenCount(), 1u);
    EXPECT_EQ(scene->getChildren().at(0), camera);

    director->runWithScene(scene);
    director->setNextScene();
    Camera* extra = Camera::create();
    scene->addChild(extra);
    const int32_t arrival = camera->getOrderOfArrival();
    scene->removeAllChildren();
    // The camera left the list on its exit and joined again on its enter.
    EXPECT_EQ(scene->getChildrenCount(), 1u);
    EXPECT_EQ(scene->getCameras(), (std::vector<Camera*>{camera}));
    // A larger arrival number shows the camera was added back, not left in place.
    EXPECT_GT(camera->getOrderOfArrival(), arrival);
    EXPECT_TRUE(camera->isRunning());
    EXPECT_FALSE(extra->isRunning());
}

// Checks that a camera retained past its scene's release can still leave and be released without
// reaching the freed scene.
TEST(Scene, CameraThatOutlivesItsSceneForgetsIt)
{
    DrainPoolAtExit drain;
    Camera* camera = nullptr;
    {
        Scene* scene = Scene::create();
        scene->onEnter();
        camera = scene->getDefaultCamera();
        camera->retain();
        EXPECT_EQ(scene->getCameras().size(), 1u);
        // Clearing the pool releases the scene's only reference, while the camera's retain keeps
        // the camera alive.
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
    // The scene is gone; joining no scene must not touch it.
    camera->setScene(nullptr);
    camera->onExit();
    camera->release();
}
