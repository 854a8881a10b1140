/*
 * Exercises the Director without a GL view: creating the singleton, its defaults, frame delta
 * timing, scene switching, purge and restart, the matrix stacks, and passing work and log lines
 * between threads. Tests that need startAnimation, calculateDeltaTime or isInvalid reach them
 * through director(), which casts the singleton. FakeClock moves in ticks, and kTicksPerSecond
 * converts seconds into ticks. The scene tests call setNextScene by hand, so the JournalScene
 * entries show exactly when a switch lands.
 */
#include "engine/2d/Scene.h"
#include "engine/base/ActionManager.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Console.h"
#include "engine/base/Director.h"
#include "engine/base/DisplayLinkDirector.h"
#include "engine/base/Log.h"
#include "engine/base/PoolManager.h"
#include "engine/base/ScaleTo.h"
#include "engine/base/Scheduler.h"
#include "tests/engine/base/JournalScene.h"
#include "tests/support/FakeClock.h"
#include "tests/support/PurgeAtExit.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

using namespace engine;
using engine::testing::FakeClock;
using engine::testing::Journal;
using engine::testing::JournalScene;
using engine::testing::PurgeAtExit;

namespace {

DisplayLinkDirector* director()
{
    // The cast assumes getInstance builds a DisplayLinkDirector.
    return static_cast<DisplayLinkDirector*>(Director::getInstance());
}

// At 10 million ticks per second, 166,666 ticks are 0.0166666 s.
constexpr int64_t kTicksPerSecond = 10'000'000;

} // namespace

TEST(Director, IsCreatedOnFirstUseOnlyByGetInstance)
{
    // This relies on no earlier test leaving a director alive.
    EXPECT_EQ(Director::getInstanceIfExists(), nullptr);
    log("a log line does not build a director");
    // Neither logging nor performInMainThread creates a director; with none, performInMainThread
    // returns false.
    EXPECT_FALSE(Director::performInMainThread([] {}));
    EXPECT_EQ(Director::getInstanceIfExists(), nullptr);

    Director* d = Director::getInstance();
    EXPECT_EQ(Director::getInstanceIfExists(), d);
    EXPECT_EQ(Director::getInstance(), d);
    // The scheduler, action manager and console exist as soon as the director does.
    EXPECT_NE(d->getScheduler(), nullptr);
    EXPECT_NE(d->getActionManager(), nullptr);
    EXPECT_NE(d->getConsole(), nullptr);
}

TEST(Director, StartsWithTheConfigurationDefaults)
{
    Director* d = Director::getInstance();
    // 1 / 60 as a float.
    EXPECT_EQ(d->getAnimationInterval(), 0.016666668f);
    EXPECT_EQ(d->getProjection(), Director::Projection::_3D);
    EXPECT_FALSE(d->isDisplayStats());
    EXPECT_EQ(d->getContentScaleFactor(), 1.0f);
    EXPECT_EQ(d->getWinSize(), Size::ZERO);
    EXPECT_EQ(d->getOpenGLView(), nullptr);
    EXPECT_EQ(d->getVisibleOrigin(), Vec2::ZERO);
    EXPECT_EQ(d->getVisibleSize(), Size::ZERO);
    EXPECT_EQ(d->getRunningScene(), nullptr);
    EXPECT_EQ(d->getSecondsPerFrame(), 1.0f);
}

TEST(Director, NullViewIsIgnored)
{
    Director* d = Director::getInstance();
    // Passing null leaves the current view unchanged, here none.
    d->setOpenGLView(nullptr);
    EXPECT_EQ(d->getOpenGLView(), nullptr);
}

TEST(Director, DeltaTimeIsZeroAfterStartAndNeverNegativeOrCapped)
{
    FakeClock clock;
    DisplayLinkDirector* d = director();
    d->startAnimation();
    EXPECT_FALSE(d->isInvalid());

    clock.advance(kTicksPerSecond);
    d->calculateDeltaTime();
    // The first delta after startAnimation is 0, however much time has passed.
    EXPECT_EQ(d->getDeltaTime(), 0.0f);

    clock.advance(166'666);
    d->calculateDeltaTime();
    EXPECT_NEAR(d->getDeltaTime(), 0.0166666f, 1e-6f);

    clock.advance(-5'000);
    d->calculateDeltaTime();
    // A clock stepping back gives 0, not a negative delta.
    EXPECT_EQ(d->getDeltaTime(), 0.0f);

    clock.advance(5 * kTicksPerSecond);
    d->calculateDeltaTime();
    // Five seconds are reported in full; the delta has no upper limit.
    EXPECT_EQ(d->getDeltaTime(), 5.0f);

    // A new interval while running restarts the animation: the next delta is 0 again.
    d->setAnimationInterval(1.0f / 30.0f);
    clock.advance(kTicksPerSecond);
    d->calculateDeltaTime();
    EXPECT_EQ(d->getDeltaTime(), 0.0f);
    // The new interval is stored as given.
    EXPECT_EQ(d->getAnimationInterval(), 1.0f / 30.0f);
}

TEST(Director, StoppedDirectorOnlyStoresANewInterval)
{
    FakeClock clock;
    DisplayLinkDirector* d = director();
    d->startAnimation();
    clock.advance(kTicksPerSecond);
    d->calculateDeltaTime();
    d->stopAnimation();
    EXPECT_TRUE(d->isInvalid());
    d->setAnimationInterval(0.001f);
    // While stopped, the new interval is only stored, and the director stays invalid.
    EXPECT_TRUE(d->isInvalid());
    clock.advance(kTicksPerSecond);
    d->calculateDeltaTime();
    // The delta still counts from the earlier calculation, so the whole second shows; a restart
    // would have given 0.
    EXPECT_EQ(d->getDeltaTime(), 1.0f);
}

TEST(Director, SceneSwitchTakesEffectAtSetNextSceneInOrder)
{
    Journal journal;
    PurgeAtExit purge;
    Director* d = Director::getInstance();
    JournalScene* first = JournalScene::create("first", &journal);
    JournalScene* second = JournalScene::create("second", &journal);

    d->runWithScene(first);
    // runWithScene only queues the scene.
    EXPECT_EQ(d->getRunningScene(), nullptr);
    d->setNextScene();
    EXPECT_EQ(d->getRunningScene(), first);
    // The scene enters and then finishes entering, in that order.
    EXPECT_EQ(journal, (Journal{"first:enter", "first:enterDone"}));
    journal.clear();

    d->replaceScene(second);
    EXPECT_EQ(d->getRunningScene(), first);
    EXPECT_TRUE(journal.empty());
    d->setNextScene();
    EXPECT_EQ(d->getRunningScene(), second);
    // The outgoing scene runs exitStart, exit and cleanup before the new scene enters.
    EXPECT_EQ(journal, (Journal{"first:exitStart", "first:exit", "first:cleanup", "second:enter",
                                "second:enterDone"}));
    EXPECT_FALSE(first->isRunning());
    EXPECT_TRUE(second->isRunning());
}

TEST(Director, ReplacingWithThePendingSceneDoesNothingAndADifferentOneDropsIt)
{
    Journal journal;
    PurgeAtExit purge;
    Director* d = Director::getInstance();
    JournalScene* running = JournalScene::create("running", &journal);
    JournalScene* pending = JournalScene::create("pending", &journal);
    JournalScene* last = JournalScene::create("last", &journal);
    d->runWithScene(running);
    d->setNextScene();

    d->replaceScene(pending);
    journal.clear();
    d->replaceScene(pending);
    // Replacing with the scene that is already pending leaves the journal empty.
    EXPECT_TRUE(journal.empty());

    d->replaceScene(last);
    // The pending scene never ran: it is only cleaned up.
    EXPECT_EQ(journal, (Journal{"pending:cleanup"}));
    journal.clear();
    d->setNextScene();
    EXPECT_EQ(d->getRunningScene(), last);
    // The running scene exits only at the switch, after the pending scene was dropped.
    EXPECT_EQ(journal, (Journal{"running:exitStart", "running:exit", "running:cleanup", "last:enter",
                                "last:enterDone"}));
}

TEST(Director, FirstReplaceSceneStartsTheAnimation)
{
    FakeClock clock;
    PurgeAtExit purge;
    DisplayLinkDirector* d = director();
    d->stopAnimation();
    d->replaceScene(Scene::create());
    // With no scene yet, the first replaceScene starts the stopped animation, so its first delta
    // is 0.
    EXPECT_FALSE(d->isInvalid());
    clock.advance(kTicksPerSecond);
    d->calculateDeltaTime();
    EXPECT_EQ(d->getDeltaTime(), 0.0f);
}

TEST(Director, PurgeExitsTheSceneAndDestroysTheDirectorWithoutDrawing)
{
    Journal journal;
    Director* d = Director::getInstance();
    JournalScene* scene = JournalScene::create("scene", &journal);
    d->runWithScene(scene);
    d->setNextScene();
    // Draining the pool leaves the scene to the director, so the purge destroys it.
    PoolManager::getInstance()->getCurrentPool()->clear();
    journal.clear();

    d->end();
    d->mainLoop();
    // A purge runs exit without exitStart, unlike a replace.
    EXPECT_EQ(journal, (Journal{"scene:exit", "scene:cleanup", "scene:destroyed"}));
    EXPECT_EQ(Director::getInstanceIfExists(), nullptr);
}

TEST(Director, RestartResetsAndKeepsTheActionManagerTicking)
{
    Journal journal;
    PurgeAtExit purge;
    DisplayLinkDirector* d = director();
    d->runWithScene(JournalScene::create("scene", &journal));
    d->setNextScene();
    int target = 0;
    int ticks = 0;
    d->getScheduler()->schedulePerFrame([&ticks](float) { ++ticks; }, &target, 0, false);
    journal.clear();

    d->restart();
    // restart, like end(), takes effect on the next mainLoop.
    d->mainLoop();
    EXPECT_EQ(journal, (Journal{"scene:exit", "scene:cleanup", "scene:destroyed"}));
    EXPECT_EQ(d->getRunningScene(), nullptr);
    EXPECT_TRUE(d->isInvalid());
    // The scene is gone and the animation is stopped, but the singleton remains.
    EXPECT_EQ(Director::getInstanceIfExists(), d);

    d->getScheduler()->update(0.1f);
    // The per-frame callback did not survive the restart.
    EXPECT_EQ(ticks, 0);

    Scene* node = Scene::create();
    d->getActionManager()->addAction(ScaleTo::create(0.0f, 2.0f), node, false);
    d->getScheduler()->update(0.1f);
    d->getScheduler()->update(0.1f);
    // The action manager is still driven by the scheduler: two updates bring the zero-length
    // ScaleTo to its end scale of 2.
    EXPECT_EQ(node->getScaleX(), 2.0f);
}

TEST(Director, StoppedDirectorNeitherTicksNorEmptiesThePool)
{
    PurgeAtExit purge;
    DisplayLinkDirector* d = director();
    d->stopAnimation();
    Scene* scene = Scene::create();
    int target = 0;
    int ticks = 0;
    d->getScheduler()->schedulePerFrame([&ticks](float) { ++ticks; }, &target, 0, false);

    d->mainLoop();
    // A stopped director's mainLoop skips both the scheduler and the pool drain.
    EXPECT_EQ(ticks, 0);
    // The autoreleased scene therefore stays in the pool.
    EXPECT_TRUE(PoolManager::getInstance()->getCurrentPool()->contains(scene));
    // The callback is unscheduled because it captures this test's locals.
    d->getScheduler()->unscheduleUpdate(&target);
}

TEST(Director, MatrixStacksPushPopAndMultiply)
{
    Director* d = Director::getInstance();
    using Type = Director::MatrixStackType;
    Mat4 translation;
    Mat4::createTranslation(1.0f, 2.0f, 3.0f, &translation);

    d->pushMatrix(Type::MODELVIEW);
    d->loadMatrix(Type::MODELVIEW, translation);
    d->multiplyMatrix(Type::MODELVIEW, translation);
    // Loading a translation and then multiplying by the same one gives (2, 4, 6).
    EXPECT_EQ(d->getMatrix(Type::MODELVIEW).m[12], 2.0f);
    EXPECT_EQ(d->getMatrix(Type::MODELVIEW).m[14], 6.0f);
    d->popMatrix(Type::MODELVIEW);
    // Popping returns to the level below, here the identity.
    EXPECT_EQ(d->getMatrix(Type::MODELVIEW).m[12], 0.0f);

    d->loadMatrix(Type::TEXTURE, translation);
    d->loadIdentityMatrix(Type::TEXTURE);
    EXPECT_EQ(d->getMatrix(Type::TEXTURE).m[13], 2.0f);
    d->loadMatrix(Type::PROJECTION, translation);
    d->loadIdentityMatrix(Type::PROJECTION);
    // loadIdentityMatrix resets the projection.
    EXPECT_EQ(d->getMatrix(Type::PROJECTION).m[13], 0.0f);

    d->loadMatrix(Type::PROJECTION, translation);
    Mat4 clip;
    d->GLToClipTransform(&clip);
    // With the modelview back at identity, the clip transform equals the loaded projection, so its
    // x translation of 1 shows through.
    EXPECT_EQ(clip.m[12], 1.0f);
    // A null output pointer is accepted.
    d->GLToClipTransform(nullptr);

    // initMatrixStack puts every stack back to identity.
    d->initMatrixStack();
    EXPECT_EQ(d->getMatrix(Type::TEXTURE).m[13], 0.0f);
    EXPECT_EQ(d->getMatrix(Type::PROJECTION).m[12], 0.0f);
}

TEST(Director, DeepPushesKeepEveryLevelAndAPushCopiesTheTopIntoAReusedLevel)
{
    Director* d = Director::getInstance();
    using Type = Director::MatrixStackType;
    d->initMatrixStack();
    // The address of the bottom level is kept to check that popping returns to the same storage.
    const Mat4& bottom = d->getMatrix(Type::MODELVIEW);

    constexpr int kLevels = 20;
    for (int level = 1; level <= kLevels; ++level) {
        d->pushMatrix(Type::MODELVIEW);
        Mat4 translation;
        Mat4::createTranslation(static_cast<float>(level), 0.0f, 0.0f, &translation);
        d->loadMatrix(Type::MODELVIEW, translation);
    }
    for (int level = kLevels; level >= 1; --level) {
        EXPECT_EQ(d->getMatrix(Type::MODELVIEW).m[12], static_cast<float>(level));
        d->popMatrix(Type::MODELVIEW);
    }
    // Twenty pushes do not move the bottom level.
    EXPECT_EQ(&d->getMatrix(Type::MODELVIEW), &bottom);
    EXPECT_EQ(bottom.m[12], 0.0f);

    // The next push takes the identity below, not what the level held before.
    d->pushMatrix(Type::MODELVIEW);
    EXPECT_EQ(d->getMatrix(Type::MODELVIEW).m[12], 0.0f);
    d->popMatrix(Type::MODELVIEW);
}

TEST(Director, WorkerFunctionsReachTheMainThreadThroughTheScheduler)
{
    Director* d = Director::getInstance();
    const std::thread::id mainThread = std::this_thread::get_id();
    std::atomic<bool> queued{false};
    std::thread::id ranOn;
    // Called on a worker, performInMainThread returns true once a director exists and only queues
    // the function.
    std::thread worker([&] { queued = Director::performInMainThread([&] { ranOn = std::this_thread::get_id(); }); });
    worker.join();
    EXPECT_TRUE(queued);
    // The queued function runs during the next scheduler update, on the thread that calls update.
    d->getScheduler()->update(0.0f);
    EXPECT_EQ(ranOn, mainThread);
}

TEST(Director, LogLinesReachTheConsoleWhenItKeepsThem)
{
    Director* d = Director::getInstance();
    // Debug strings are kept only after this switch is turned on.
    d->getConsole()->setSendDebugStrings(true);
    std::thread worker([] { log("from %s", "a worker"); });
    worker.join();
    log("value %d", 7);
    // Lines from both threads arrive in call order, each with a newline added; takeDebugStrings
    // hands them over.
    EXPECT_EQ(d->getConsole()->takeDebugStrings(), (std::list<std::string>{"from a worker\n", "value 7\n"}));
}
