/*
 * Drives the Director against a real GL context through a test view. The tests check view
 * attachment, projection, scene switching, frame events, teardown order and the statistics labels.
 * Each test first makes a context and skips when none is available; most then attach an 800 by 600
 * TestGLView, and FakeClock fixes the frame deltas. The helper types write into a shared Journal:
 * RenderJournalNode notes which camera drew it and when its queued command ran, while JournalStore
 * and JournalProgram note when the engine frees them and what still existed at that moment.
 * litPixels and dotsLabel back the pixel checks and the draw-call checks.
 */
#include "engine/2d/Camera.h"
#include "engine/2d/LabelAtlas.h"
#include "engine/2d/Scene.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Configuration.h"
#include "engine/base/Director.h"
#include "engine/base/EventCustom.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/EventListenerCustom.h"
#include "engine/base/PoolManager.h"
#include "engine/base/Scheduler.h"
#include "engine/base/UserDefault.h"
#include "engine/platform/GLCall.h"
#include "engine/renderer/CustomCommand.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/RenderState.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "tests/engine/base/JournalScene.h"
#include "tests/support/DirectorGLFixture.h"
#include "tests/support/FakeClock.h"
#include "tests/support/GLTestContext.h"
#include "tests/support/PurgeAtExit.h"
#include "tests/support/TestGLView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace engine;
using engine::testing::FakeClock;
using engine::testing::GLTestContext;
using engine::testing::Journal;
using engine::testing::JournalScene;
using engine::testing::PurgeAtExit;
using engine::testing::TestGLView;

namespace {

using Type = Director::MatrixStackType;

// A node whose draw notes the camera of the pass and queues a command that
// notes when the renderer runs it.
class RenderJournalNode : public Node {
public:
    static RenderJournalNode* create(const std::string& label, Journal* journal)
    {
        // The node is initialised and handed to the autorelease pool. A caller that does not add
        // it to a parent loses it when the pool drains.
        auto* node = new RenderJournalNode;
        node->_label = label;
        node->_journal = journal;
        node->init();
        node->autorelease();
        return node;
    }

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override
    {
        // Three cases give three journal entries: the default camera's pass, another camera's
        // pass, or no camera pass at all, which is how the notification node is drawn.
        std::string by = " by another camera";
        if (!Camera::visitingCamera)
            by = " without camera";
        else if (Camera::visitingCamera == Camera::getDefaultCamera())
            by = " by the default camera";
        _journal->push_back(_label + " draw" + by);
        // The command is set up again on every draw, so it carries this frame's z order, transform
        // and flags.
        _command.init(_globalZOrder, transform, flags);
        // The lambda captures this, and the renderer receives only a pointer to the member
        // command. The node must therefore stay alive until the renderer runs its queue.
        _command.func = [this] { _journal->push_back(_label + " rendered"); };
        renderer->addCommand(&_command);
    }

private:
    std::string _label;
    Journal* _journal = nullptr;
    // There is one command per node, so drawing the node twice before a render would queue the
    // same object twice.
    CustomCommand _command;
};

// The settings store a game installs; notes when the engine deletes it and
// what of the engine still stands at that moment.
class JournalStore : public UserDefault {
public:
    JournalStore(Journal* journal, const EventListener* listener)
        : _journal(journal)
        , _listener(listener)
    {
    }
    ~JournalStore() override
    {
        // The destructor dereferences the listener, so the test keeps its own reference to it
        // until after end() has deleted the store.
        _journal->push_back(std::string("store deleted; listener ")
                            + (_listener->isRegistered() ? "registered" : "removed") + "; state block "
                            + (RenderState::StateBlock::defaultState ? "kept" : "released"));
    }

private:
    Journal* _journal;
    // Not owned: the store only reads the listener's registration state.
    const EventListener* _listener;
};

// A program the game keeps in the program cache.
class JournalProgram : public GLProgram {
public:
    explicit JournalProgram(Journal* journal)
        : _journal(journal)
    {
    }
    ~JournalProgram() override { _journal->push_back("program released"); }

private:
    Journal* _journal;
};

// Pixels of the rectangle [x0, x1) x [y0, y1) whose red is above half.
int litPixels(const engine::testing::DirectorGLFixture& fixture, const std::vector<uint8_t>& frame, int x0, int y0,
              int x1, int y1)
{
    // Only the red channel is read. A pixel counts when its red is above 128, so white glyphs
    // count and the black clear colour does not.
    int lit = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            lit += fixture.pixelAt(frame, x, y)[0] > 128 ? 1 : 0;
    return lit;
}

// A label of n dots over a small white texture: one draw call of 6n indices.
LabelAtlas* dotsLabel(int dots)
{
    // 12 by 32 pixels at four bytes each, all 255: a single white cell the size of one character.
    std::vector<unsigned char> white(12 * 32 * 4, 255);
    auto* image = new Image;
    image->initWithRawData(white.data(), 12, 32);
    auto* texture = new Texture2D;
    texture->initWithImage(image);
    image->release();
    LabelAtlas* label = LabelAtlas::create();
    // Each '.' maps to the first 12 by 32 cell, so n dots make n quads. At six indices per quad,
    // two dots give 12 and three give 18.
    label->initWithString(std::string(static_cast<size_t>(dots), '.'), texture, 12, 32, '.');
    texture->release();
    return label;
}

} // namespace

TEST(DirectorGL, AttachingAViewGathersGpuFactsAndSizesTheWindow)
{
    GLTestContext context;
    KORVANT_REQUIRE_GL_CONTEXT(context);
    Director* director = Director::getInstance();
    TestGLView* view = TestGLView::create(800.0f, 600.0f);

    director->setOpenGLView(view);
    EXPECT_EQ(director->getOpenGLView(), view);
    // Two references: the one from create, held by the pool, and the one the director takes.
    EXPECT_EQ(view->getReferenceCount(), 2u);
    EXPECT_EQ(director->getWinSize(), Size(800.0f, 600.0f));
    EXPECT_EQ(director->getVisibleSize(), Size(800.0f, 600.0f));
    EXPECT_EQ(director->getVisibleOrigin(), Vec2::ZERO);
    // The view port covers the whole 800 by 600 window.
    EXPECT_TRUE(view->lastViewPortInPoints().equals(Rect(0.0f, 0.0f, 800.0f, 600.0f)));
    // Attaching the view fills Configuration with GL facts such as the version string.
    EXPECT_FALSE(Configuration::getInstance()->getValue("gl.version").asString().empty());

    director->setOpenGLView(view);
    // Attaching the same view a second time takes no extra reference.
    EXPECT_EQ(view->getReferenceCount(), 2u);
}

TEST(DirectorGL, TwoDProjectionOf800By600)
{
    GLTestContext context;
    KORVANT_REQUIRE_GL_CONTEXT(context);
    Director* director = Director::getInstance();
    director->setOpenGLView(TestGLView::create(800.0f, 600.0f));

    director->setProjection(Director::Projection::_2D);
    const Mat4& projection = director->getMatrix(Type::PROJECTION);
    // m[0] and m[5] are 2 / 800 and 2 / 600. m[12] and m[13] at -1 move the origin to the window's
    // bottom-left corner.
    EXPECT_FLOAT_EQ(projection.m[0], 0.0025f);
    EXPECT_FLOAT_EQ(projection.m[5], 0.0033333334f);
    EXPECT_EQ(projection.m[10], -0.0009765625f);
    EXPECT_EQ(projection.m[12], -1.0f);
    EXPECT_EQ(projection.m[13], -1.0f);
    EXPECT_EQ(projection.m[14], 0.0f);
    EXPECT_EQ(projection.m[15], 1.0f);
    for (int i : {1, 2, 3, 4, 6, 7, 8, 9, 11})
        EXPECT_EQ(projection.m[i], 0.0f) << i;
    EXPECT_EQ(director->getProjection(), Director::Projection::_2D);

    // CUSTOM leaves the matrices but is stored.
    director->setProjection(Director::Projection::CUSTOM);
    // m[0] still holds 2 / 800 from the 2D setup.
    EXPECT_FLOAT_EQ(director->getMatrix(Type::PROJECTION).m[0], 0.0025f);
    EXPECT_EQ(director->getProjection(), Director::Projection::CUSTOM);
}

TEST(DirectorGL, ConvertToGLUnderTheDefault3DProjection)
{
    GLTestContext context;
    KORVANT_REQUIRE_GL_CONTEXT(context);
    Director* director = Director::getInstance();
    director->setOpenGLView(TestGLView::create(800.0f, 600.0f));
    // An attached view gets the 3D projection when setProjection has not been called.
    ASSERT_EQ(director->getProjection(), Director::Projection::_3D);

    const Vec2 centre = director->convertToGL(Vec2(400.0f, 300.0f));
    // The window centre maps to itself under the perspective projection.
    EXPECT_NEAR(centre.x, 400.0f, 0.01f);
    EXPECT_NEAR(centre.y, 300.0f, 0.01f);
    // Window y runs downwards. The eye distance h / 1.1566 is a little short
    // of h / (2 tan 30 degrees), so the corner lands just inside the window.
    const double halfHeight = 600.0 / 1.1566 * std::tan(30.0 * 3.14159265358979 / 180.0);
    const Vec2 corner = director->convertToGL(Vec2(0.0f, 0.0f));
    EXPECT_NEAR(corner.x, 400.0 - halfHeight * 800.0 / 600.0, 0.01);
    EXPECT_NEAR(corner.y, 300.0 + halfHeight, 0.01);
}

TEST(DirectorGL, SceneSwitchTakesEffectAtTheNextDrawScene)
{
    GLTestContext context;
    KORVANT_REQUIRE_GL_CONTEXT(context);
    FakeClock clock;
    Journal journal;
    PurgeAtExit purge;
    Director* director = Director::getInstance();
    TestGLView* view = TestGLView::create(800.0f, 600.0f);
    director->setOpenGLView(view);

    JournalScene* first = JournalScene::create("first", &journal);
    JournalScene* second = JournalScene::create("second", &journal);
    // target only gives the per-frame callback an address to be keyed by and unscheduled with.
    int target = 0;
    // The callback records its delta and the running scene. Its place in the journal shows whether
    // the scheduler runs before or after the scene switch.
    director->getScheduler()->schedulePerFrame(
        [&](float dt) {
            Scene* running = director->getRunningScene();
            journal.push_back(std::string("tick ") + std::to_string(dt) + " "
                              + (running == first ? "first" : running == second ? "second" : "none"));
        },
        &target, 0, false);

    director->replaceScene(first);
    // replaceScene only marks first as the next scene; nothing runs until drawScene.
    EXPECT_EQ(director->getRunningScene(), nullptr);
    glcall::resetCallCounts();
    clock.advanceSeconds(0.5);
    director->drawScene();
    // The tick comes first and sees no scene. Its delta is 0, because replaceScene started the
    // animation and a first delta is zero even though 0.5 s passed. Only then is first entered.
    EXPECT_EQ(journal, (Journal{"tick 0.000000 none", "first:enter", "first:enterDone"}));
    // The renderer's clear, then the default frame buffer's.
    EXPECT_EQ(glcall::callCount(glcall::Fn::Clear), 2u);
    EXPECT_EQ(glcall::callCount(glcall::Fn::ClearColor), 2u);
    // There is one stencil clear, against two colour clears.
    EXPECT_EQ(glcall::callCount(glcall::Fn::ClearStencil), 1u);
    // Two from the clear, two from the camera's depth brush (on, then back
    // off), and one from each render (the camera's pass and the director's)
    // restoring the depth mask it found.
    EXPECT_EQ(glcall::callCount(glcall::Fn::DepthMask), 6u);
    journal.clear();

    director->replaceScene(second);
    // first stays running until the next drawScene makes the switch.
    EXPECT_EQ(director->getRunningScene(), first);
    clock.advanceSeconds(0.25);
    director->drawScene();
    // The tick still sees first and gets the full 0.25 s. first then runs its exit steps before
    // second enters.
    EXPECT_EQ(journal, (Journal{"tick 0.250000 first", "first:exitStart", "first:exit", "first:cleanup",
                                "second:enter", "second:enterDone"}));
    EXPECT_EQ(director->getRunningScene(), second);
    // Two drawScene calls give two frames, two buffer swaps and two event polls.
    EXPECT_EQ(director->getTotalFrames(), 2u);
    EXPECT_EQ(view->swapCount(), 2);
    EXPECT_EQ(view->pollCount(), 2);
    // The frame leaves m[0] of the modelview top at 1.
    EXPECT_EQ(director->getMatrix(Type::MODELVIEW).m[0], 1.0f);
    // The callback is unscheduled because it captures this test's locals by reference.
    director->getScheduler()->unscheduleUpdate(&target);
}

TEST(DirectorGL, MainLoopDrawsThenEmptiesThePoolAndPurgesOnEnd)
{
    GLTestContext context;
    KORVANT_REQUIRE_GL_CONTEXT(context);
    const int destroyedBefore = TestGLView::destroyedCount();
    Director* director = Director::getInstance();
    TestGLView* view = TestGLView::create(800.0f, 600.0f);
    director->setOpenGLView(view);
    director->runWithScene(Scene::create());

    // One loop iteration draws once and then drains the current pool, dropping create's reference
    // on the view.
    director->mainLoop();
    EXPECT_EQ(view->swapCount(), 1);
    EXPECT_EQ(PoolManager::getInstance()->getCurrentPool()->size(), 0u);
    EXPECT_EQ(view->getReferenceCount(), 1u); // the director's

    // Our own reference keeps the view alive across the purge, so its counters can still be read.
    view->retain();
    director->end();
    // After end(), the next mainLoop purges instead of drawing. The director is gone, the view has
    // ended once, and no further swap happened.
    director->mainLoop();
    EXPECT_EQ(Director::getInstanceIfExists(), nullptr);
    EXPECT_EQ(view->endCount(), 1);
    EXPECT_EQ(view->swapCount(), 1);
    EXPECT_EQ(view->getReferenceCount(), 1u); // ours: the view let go of its own in end()
    view->release();
    // Releasing our reference destroys the view, exactly one more than before the test.
    EXPECT_EQ(TestGLView::destroyedCount(), destroyedBefore + 1);
}

TEST(DirectorGL, FrameEventsComeInFrameOrderWithTheDirectorAsUserData)
{
    engine::testing::DirectorGLFixture fixture;
    KORVANT_REQUIRE_GL_CONTEXT(fixture);
    Director* director = fixture.director();
    Journal journal;
    for (const char* name :
         {Director::EVENT_AFTER_UPDATE, Director::EVENT_AFTER_VISIT, Director::EVENT_AFTER_DRAW}) {
        director->getEventDispatcher()->addEventListenerWithFixedPriority(
            EventListenerCustom::create(name,
                                        [&journal, name, director](EventCustom* event) {
                                            // Every frame event carries the director as its user
                                            // data.
                                            EXPECT_EQ(event->getUserData(), director);
                                            journal.push_back(name);
                                        }),
            1);
    }

    // No scene runs yet: nothing is visited.
    std::vector<uint8_t> frame = fixture.drawFrame();
    // The journal stores the name constants and is compared with literals, so the constants hold
    // these strings. Without a scene, update and draw still fire.
    EXPECT_EQ(journal, (Journal{"director_after_update", "director_after_draw"}));
    // The frame is cleared to opaque black.
    EXPECT_EQ(fixture.pixelAt(frame, 10, 10), (std::vector<uint8_t>{0, 0, 0, 255}));

    journal.clear();
    director->runWithScene(Scene::create());
    fixture.drawFrame();
    // With a scene, all three events come in update, visit and draw order.
    EXPECT_EQ(journal, (Journal{"director_after_update", "director_after_visit", "director_after_draw"}));
}

TEST(DirectorGL, DrawsTheRunningSceneThroughTheRendererEachFrameThenTheNotificationNode)
{
    GLTestContext context;
    KORVANT_REQUIRE_GL_CONTEXT(context);
    Journal journal;
    PurgeAtExit purge;
    Director* director = Director::getInstance();
    director->setOpenGLView(TestGLView::create(800.0f, 600.0f));
    Scene* scene = Scene::create();
    // The node is the scene's child, so the default camera's pass draws it. The notification node
    // belongs to the director and is drawn outside any camera.
    scene->addChild(RenderJournalNode::create("node", &journal));
    director->runWithScene(scene);
    director->setNotificationNode(RenderJournalNode::create("notification", &journal));

    director->drawScene();
    director->drawScene();
    // The scene's pass renders at once; the notification node waits for the
    // director's own render.
    const Journal frame{"node draw by the default camera", "node rendered", "notification draw without camera",
                        "notification rendered"};
    Journal twoFrames = frame;
    twoFrames.insert(twoFrames.end(), frame.begin(), frame.end());
    // Each drawScene repeats the same four entries, so queued commands do not carry over between
    // frames.
    EXPECT_EQ(journal, twoFrames);
    // visitingCamera is cleared once drawing ends.
    EXPECT_EQ(Camera::visitingCamera, nullptr);
    // Clearing the node stops the director referring to a node that writes into this test's
    // journal.
    director->setNotificationNode(nullptr);
}

TEST(DirectorGL, EndTearsDownTheSceneListenersCachesAndStoreInOrder)
{
    GLTestContext context;
    KORVANT_REQUIRE_GL_CONTEXT(context);
    Journal journal;
    const int destroyedViews = TestGLView::destroyedCount();
    Director* director = Director::getInstance();
    director->setOpenGLView(TestGLView::create(800.0f, 600.0f));

    EventListenerCustom* listener = EventListenerCustom::create("game_event", [](EventCustom*) {});
    // Our reference keeps the listener valid for the scene's exit callback and for JournalStore's
    // destructor, after the dispatcher has removed it.
    listener->retain();
    director->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
    Scene* scene = Scene::create();
    scene->setOnExitCallback([&journal, listener] {
        journal.push_back(std::string("scene exit; listener ") + (listener->isRegistered() ? "registered" : "removed"));
    });
    director->runWithScene(scene);
    auto* program = new JournalProgram(&journal);
    // The cache keeps the program after our release below, so it is freed only when end() takes
    // the cache down.
    GLProgramCache::getInstance()->addGLProgram(program, "journal");
    program->release();
    // The store is handed over by raw pointer; the journal shows the engine deletes it during
    // end().
    UserDefault::setInstance(new JournalStore(&journal, listener));
    director->mainLoop();
    // A normal loop iteration tears nothing down.
    EXPECT_TRUE(journal.empty());

    director->end();
    director->mainLoop();
    // The scene exits while the listener is still registered. The program is released next. The
    // store goes last, after the listeners are removed but while the default state block still
    // exists.
    EXPECT_EQ(journal, (Journal{"scene exit; listener registered", "program released",
                                "store deleted; listener removed; state block kept"}));
    // The default state block is released after the store.
    EXPECT_EQ(RenderState::StateBlock::defaultState, nullptr);
    EXPECT_EQ(Director::getInstanceIfExists(), nullptr);
    // Draining the pool drops the remaining reference on the view, which destroys it.
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(TestGLView::destroyedCount(), destroyedViews + 1);
    listener->release();
}

TEST(DirectorGL, StatsLabelsAreMadeOverTheCachedDigitsAndDrawnAtTheBottomLeft)
{
    engine::testing::DirectorGLFixture fixture(128, 96);
    KORVANT_REQUIRE_GL_CONTEXT(fixture);
    FakeClock clock;
    Director* director = fixture.director();
    // The default alpha format is set to RGBA8888 to show that building the digits texture does
    // not leave its own format behind.
    Texture2D::setDefaultAlphaPixelFormat(PixelFormat::RGBA8888);
    director->runWithScene(Scene::create());

    std::vector<uint8_t> frame = fixture.drawFrame();
    // Without display stats no labels are made and the frame stays black.
    EXPECT_EQ(director->getFrameRateLabel(), nullptr);
    EXPECT_EQ(litPixels(fixture, frame, 0, 0, 128, 96), 0);

    director->setDisplayStats(true);
    frame = fixture.drawFrame();
    LabelAtlas* frameRate = director->getFrameRateLabel();
    LabelAtlas* batches = director->getDrawnBatchesLabel();
    LabelAtlas* vertices = director->getDrawnVerticesLabel();
    ASSERT_NE(frameRate, nullptr);
    ASSERT_NE(batches, nullptr);
    ASSERT_NE(vertices, nullptr);
    // Freshly made labels show zero placeholders of fixed widths.
    EXPECT_EQ(frameRate->getString(), "00.0");
    EXPECT_EQ(batches->getString(), "000");
    EXPECT_EQ(vertices->getString(), "00000");
    EXPECT_EQ(frameRate->getPosition(), Vec2(0.0f, 0.0f));
    // The labels are stacked 22 points apart, up from the bottom-left corner.
    EXPECT_EQ(batches->getPosition(), Vec2(0.0f, 22.0f));
    EXPECT_EQ(vertices->getPosition(), Vec2(0.0f, 44.0f));

    Texture2D* digits = director->getTextureCache()->getTextureForKey(Director::kStatsTextureKey, false);
    ASSERT_NE(digits, nullptr);
    EXPECT_EQ(frameRate->getTexture(), digits);
    // The digits texture is RGBA4444, while the default format is back to RGBA8888 afterwards.
    EXPECT_EQ(digits->getPixelFormat(), PixelFormat::RGBA4444);
    EXPECT_EQ(Texture2D::getDefaultAlphaPixelFormat(), PixelFormat::RGBA8888);

    // "00.0" covers 48 x 32 points, "00000" 60 points from y 44; the rest of
    // the window stays black.
    EXPECT_GT(litPixels(fixture, frame, 0, 0, 48, 22), 40);
    // The third cell of "00.0" is the small dot.
    EXPECT_LT(litPixels(fixture, frame, 24, 0, 36, 22) * 3, litPixels(fixture, frame, 0, 0, 12, 22));
    EXPECT_GT(litPixels(fixture, frame, 0, 44, 60, 76), 60);
    EXPECT_EQ(litPixels(fixture, frame, 64, 0, 128, 96), 0);
    EXPECT_EQ(litPixels(fixture, frame, 0, 80, 128, 96), 0);
    director->setDisplayStats(false);
}

TEST(DirectorGL, StatsShowTheSmoothedFrameRateAfterATenthOfASecond)
{
    engine::testing::DirectorGLFixture fixture;
    KORVANT_REQUIRE_GL_CONTEXT(fixture);
    FakeClock clock;
    Director* director = fixture.director();
    director->setDisplayStats(true);
    director->runWithScene(Scene::create());

    // Deltas 0, 0.06, 0.06 smooth from 0.016 to 0.023064 s (43.36 fps);
    // the text changes once more than 0.1 s has gathered.
    const std::vector<const char*> texts{"00.0", "00.0", "43.4 / 0.000"};
    // The numbers match a blend of nine tenths of the old value and one tenth of the new delta:
    // 0.016 gives 0.0144, then 0.01896, then 0.023064, and 1 / 0.023064 is about 43.36. The deltas
    // total 0.12 s only at the third frame, the first total above 0.1.
    for (size_t i = 0; i < texts.size(); ++i) {
        // The first frame gets no advance, matching its delta of 0.
        if (i > 0)
            clock.advanceSeconds(0.06);
        director->drawScene();
        EXPECT_EQ(director->getFrameRateLabel()->getString(), texts[i]) << i;
    }
    // getFrameRate follows the smoothed seconds per frame, not the last delta of 0.06 s.
    EXPECT_NEAR(director->getFrameRate(), 1.0f / 0.023064f, 0.01f);
    director->setDisplayStats(false);
}

TEST(DirectorGL, StatsShowTheRenderersDrawCallsAndVerticesWhenTheyChange)
{
    engine::testing::DirectorGLFixture fixture;
    KORVANT_REQUIRE_GL_CONTEXT(fixture);
    FakeClock clock;
    Director* director = fixture.director();
    director->setDisplayStats(true);
    Scene* scene = Scene::create();
    // The two-dot label is one draw call of 12 indices.
    scene->addChild(dotsLabel(2));
    director->runWithScene(scene);

    director->drawScene();
    // Each count is right-aligned in a fixed-width field after its prefix.
    EXPECT_EQ(director->getDrawnBatchesLabel()->getString(), "GL calls:     1");
    EXPECT_EQ(director->getDrawnVerticesLabel()->getString(), "GL verts:    12");

    // Unchanged counts leave the texts alone.
    director->getDrawnBatchesLabel()->setString("7");
    director->drawScene();
    // The frame's counts equal the last ones shown, so the label is not rewritten.
    EXPECT_EQ(director->getDrawnBatchesLabel()->getString(), "7");

    scene->addChild(dotsLabel(3));
    director->drawScene();
    // The three-dot label adds a second call and 18 indices: 12 + 18 = 30.
    EXPECT_EQ(director->getDrawnBatchesLabel()->getString(), "GL calls:     2");
    EXPECT_EQ(director->getDrawnVerticesLabel()->getString(), "GL verts:    30");
    director->setDisplayStats(false);
}

TEST(DirectorGL, CreatingStatsLabelsAgainKeepsTheirTextsAndReaddsTheDigits)
{
    engine::testing::DirectorGLFixture fixture;
    KORVANT_REQUIRE_GL_CONTEXT(fixture);
    Director* director = fixture.director();
    TextureCache* cache = director->getTextureCache();

    // Called directly, without turning display stats on.
    director->createStatsLabel();
    ASSERT_NE(director->getFrameRateLabel(), nullptr);
    director->getFrameRateLabel()->setString("12.5 / 0.016");
    director->getDrawnVerticesLabel()->setString("GL verts:    42");
    Texture2D* first = cache->getTextureForKey(Director::kStatsTextureKey, false);
    ASSERT_NE(first, nullptr);
    // Our reference keeps the first digits texture alive so it can be compared and counted after
    // it is replaced.
    first->retain();

    // A second call keeps the label texts but builds a new digits texture under the same key.
    director->createStatsLabel();
    // Draining the pool removes the autoreleased references from the first build, so the count
    // below shows only what still holds the old texture.
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(director->getFrameRateLabel()->getString(), "12.5 / 0.016");
    // The batches label was never given text, so it keeps its placeholder.
    EXPECT_EQ(director->getDrawnBatchesLabel()->getString(), "000");
    EXPECT_EQ(director->getDrawnVerticesLabel()->getString(), "GL verts:    42");
    Texture2D* second = cache->getTextureForKey(Director::kStatsTextureKey, false);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(director->getFrameRateLabel()->getTexture(), second);
    // Only our reference is left on the old picture.
    EXPECT_EQ(first->getReferenceCount(), 1u);
    first->release();
}
