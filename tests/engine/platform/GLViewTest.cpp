/*
 * Checks the view's resolution handling and its touch routing. Each test makes a TestGLView with a
 * frame size. setDesignResolutionSize then derives the scales, viewport, visible area and the
 * director's window size from the frame, the design size and the policy. Touch tests feed raw
 * reports through the view's handle methods one touch at a time and compare what an all-at-once
 * listener on the director's dispatcher receives, as slot numbers and points. The context
 * attributes are global to GLView, so the test that changes them puts the saved value back.
 */
#include "engine/base/Director.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/EventListenerTouchAllAtOnce.h"
#include "engine/base/Touch.h"
#include "engine/platform/GLView.h"
#include "tests/support/TestGLView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;
using engine::testing::TestGLView;

TEST(GLView, FrameSizeIsTheDesignSizeWhileNoPolicyIsSet)
{
    // With no policy set, the design size and the visible size equal the size given to create, and
    // every scale stays 1.
    TestGLView* view = TestGLView::create(1024.0f, 768.0f);
    EXPECT_EQ(view->getFrameSize(), Size(1024.0f, 768.0f));
    EXPECT_EQ(view->getDesignResolutionSize(), Size(1024.0f, 768.0f));
    EXPECT_EQ(view->getResolutionPolicy(), ResolutionPolicy::UNKNOWN);
    EXPECT_EQ(view->getVisibleSize(), Size(1024.0f, 768.0f));
    EXPECT_EQ(view->getVisibleOrigin(), Vec2::ZERO);
    EXPECT_TRUE(view->getVisibleRect().equals(Rect(0.0f, 0.0f, 1024.0f, 768.0f)));
    EXPECT_EQ(view->getScaleX(), 1.0f);
    EXPECT_EQ(view->getScaleY(), 1.0f);
    EXPECT_EQ(view->getFrameZoomFactor(), 1.0f);
    EXPECT_EQ(view->getRetinaFactor(), 1);
    EXPECT_EQ(view->getContentScaleFactor(), 1.0f);
    // setContentScaleFactor reports false on this view, and isRetinaDisplay stays false with it.
    EXPECT_FALSE(view->setContentScaleFactor(2.0f));
    EXPECT_FALSE(view->isRetinaDisplay());
    view->setViewName("Korvant");
    EXPECT_EQ(view->getViewName(), "Korvant");
}

TEST(GLView, ContextAttributesStartAt565WithDepth16)
{
    // The attributes are process-wide; keeping the old value lets the last line restore it, so
    // later tests are not affected by this one.
    const GLContextAttrs saved = GLView::getGLContextAttrs();
    const GLContextAttrs defaults;
    EXPECT_EQ(defaults.redBits, 5);
    EXPECT_EQ(defaults.greenBits, 6);
    EXPECT_EQ(defaults.blueBits, 5);
    EXPECT_EQ(defaults.alphaBits, 0);
    EXPECT_EQ(defaults.depthBits, 16);
    EXPECT_EQ(defaults.stencilBits, 0);

    // A default-built attribute set with only alpha changed; the read-back shows that the setter
    // stores it for later getGLContextAttrs calls.
    GLContextAttrs attrs;
    attrs.alphaBits = 8;
    GLView::setGLContextAttrs(attrs);
    EXPECT_EQ(GLView::getGLContextAttrs().alphaBits, 8);
    GLView::setGLContextAttrs(saved);
}

namespace {

// Expected results of one policy applied to a 1920x1080 frame with a 960x640 design size.
struct PolicyCase {
    ResolutionPolicy policy;
    float scaleX;
    float scaleY;
    Rect viewport;
    Size designSize;
    Size visibleSize;
    Vec2 visibleOrigin;
};

} // namespace

TEST(GLView, DesignResolutionPoliciesOverAFullHdFrame)
{
    // The ratios are 1920/960 = 2 across and 1080/640 = 1.6875 down. NO_BORDER takes the larger,
    // so its 1920x1280 viewport is centred at y = (1080 - 1280) / 2 = -100, and 960x540 design
    // points show, starting 50 up. SHOW_ALL takes the smaller, giving a 1620x1080 viewport at x =
    // 150. FIXED_HEIGHT widens the design to 1920 / 1.6875 ≈ 1137.8, held as 1138, and its
    // 1920.375-wide viewport sits 0.1875 left. FIXED_WIDTH cuts the height to 1080 / 2 = 540.
    // UNKNOWN matches EXACT_FIT.
    const std::vector<PolicyCase> cases = {
        {ResolutionPolicy::EXACT_FIT, 2.0f, 1.6875f, Rect(0, 0, 1920, 1080), Size(960, 640), Size(960, 640),
         Vec2(0, 0)},
        {ResolutionPolicy::NO_BORDER, 2.0f, 2.0f, Rect(0, -100, 1920, 1280), Size(960, 640), Size(960, 540),
         Vec2(0, 50)},
        {ResolutionPolicy::SHOW_ALL, 1.6875f, 1.6875f, Rect(150, 0, 1620, 1080), Size(960, 640), Size(960, 640),
         Vec2(0, 0)},
        {ResolutionPolicy::FIXED_HEIGHT, 1.6875f, 1.6875f, Rect(-0.1875f, 0, 1920.375f, 1080), Size(1138, 640),
         Size(1138, 640), Vec2(0, 0)},
        {ResolutionPolicy::FIXED_WIDTH, 2.0f, 2.0f, Rect(0, 0, 1920, 1080), Size(960, 540), Size(960, 540),
         Vec2(0, 0)},
        {ResolutionPolicy::UNKNOWN, 2.0f, 1.6875f, Rect(0, 0, 1920, 1080), Size(960, 640), Size(960, 640),
         Vec2(0, 0)},
    };
    for (const PolicyCase& c : cases) {
        // Names the failing policy by its number in the failure output.
        SCOPED_TRACE(static_cast<int>(c.policy));
        // A view per case, so the derived values of one policy are checked on their own.
        TestGLView* view = TestGLView::create(1920.0f, 1080.0f);
        view->setDesignResolutionSize(960.0f, 640.0f, c.policy);
        EXPECT_EQ(view->getResolutionPolicy(), c.policy);
        EXPECT_FLOAT_EQ(view->getScaleX(), c.scaleX);
        EXPECT_FLOAT_EQ(view->getScaleY(), c.scaleY);
        // The streamed fields show the actual viewport when it differs from the expected one.
        EXPECT_TRUE(view->getViewPortRect().equals(c.viewport))
            << view->getViewPortRect().origin.x << " " << view->getViewPortRect().origin.y << " "
            << view->getViewPortRect().size.width << " " << view->getViewPortRect().size.height;
        EXPECT_EQ(view->getDesignResolutionSize(), c.designSize);
        EXPECT_TRUE(view->getVisibleSize().equals(c.visibleSize));
        EXPECT_TRUE(view->getVisibleOrigin().equals(c.visibleOrigin));
        // The director lays out in the design size.
        EXPECT_EQ(Director::getInstance()->getWinSize(), c.designSize);
    }
}

TEST(GLView, FixedHeightWidensTheDesignToTheFrame)
{
    // The height ratio 600 / 640 = 0.9375 sets both scales, and the design width becomes 1000 /
    // 0.9375 ≈ 1066.7, held as 1067.
    TestGLView* view = TestGLView::create(1000.0f, 600.0f);
    view->setDesignResolutionSize(960.0f, 640.0f, ResolutionPolicy::FIXED_HEIGHT);
    EXPECT_EQ(view->getScaleX(), 0.9375f);
    EXPECT_EQ(view->getScaleY(), 0.9375f);
    EXPECT_EQ(view->getDesignResolutionSize().width, 1067.0f);
}

TEST(GLView, ZeroDesignSizeIsIgnored)
{
    TestGLView* view = TestGLView::create(800.0f, 600.0f);
    // A zero width or a zero height makes the call change nothing: the UNKNOWN policy, the
    // frame-sized design and the empty viewport all stay.
    view->setDesignResolutionSize(0.0f, 640.0f, ResolutionPolicy::SHOW_ALL);
    view->setDesignResolutionSize(960.0f, 0.0f, ResolutionPolicy::SHOW_ALL);
    EXPECT_EQ(view->getResolutionPolicy(), ResolutionPolicy::UNKNOWN);
    EXPECT_EQ(view->getDesignResolutionSize(), Size(800.0f, 600.0f));
    EXPECT_TRUE(view->getViewPortRect().equals(Rect::ZERO));
}

namespace {

// Collects touch events of the director's dispatcher as "code:slot@x,y" lines.
class TouchRecorder {
public:
    // Enables the director's dispatcher and adds one all-at-once listener at fixed priority 1,
    // whose four callbacks append to lines. The ID the listener sees is the view's slot, not the
    // reported id. The location in view is cut to a whole number, so 200.9 records as 200.
    TouchRecorder()
    {
        EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
        dispatcher->setEnabled(true);
        EventListenerTouchAllAtOnce* listener = EventListenerTouchAllAtOnce::create();
        // record turns an event name into a callback that captures both the recorder and the name,
        // so the four callbacks differ only in their prefix.
        auto record = [this](const char* code) {
            return [this, code](const std::vector<Touch*>& touches, Event*) {
                for (Touch* touch : touches) {
                    const Vec2 point = touch->getLocationInView();
                    lines.push_back(std::string(code) + ":" + std::to_string(touch->getID()) + "@"
                                    + std::to_string(static_cast<int>(point.x)) + ","
                                    + std::to_string(static_cast<int>(point.y)));
                }
            };
        };
        listener->onTouchesBegan = record("began");
        listener->onTouchesMoved = record("moved");
        listener->onTouchesEnded = record("ended");
        listener->onTouchesCancelled = record("cancelled");
        dispatcher->addEventListenerWithFixedPriority(listener, 1);
    }

    // Entries in arrival order across all four touch phases.
    std::vector<std::string> lines;
};

// Reports one touch through a GLView handle method, passing pointers to the arguments as the
// one-element id, x and y arrays.
void touch(GLView* view, void (GLView::*report)(int, intptr_t[], float[], float[]), intptr_t id, float x, float y)
{
    (view->*report)(1, &id, &x, &y);
}

} // namespace

TEST(GLView, TouchesTakeTheLowestFreeSlotAndUnknownIdsAreSkipped)
{
    TestGLView* view = TestGLView::create(800.0f, 600.0f);
    TouchRecorder recorder;

    // Reported id 100 gets slot 0, and id 200 gets the next free one, slot 1.
    touch(view, &GLView::handleTouchesBegin, 100, 200, 100);
    touch(view, &GLView::handleTouchesBegin, 200, 300, 150);
    // Still down: not new, and its start point stays.
    touch(view, &GLView::handleTouchesBegin, 100, 5, 5);
    // Never began.
    touch(view, &GLView::handleTouchesMove, 300, 1, 1);
    // An end for an id that holds no slot produces no event either.
    touch(view, &GLView::handleTouchesEnd, 300, 1, 1);
    touch(view, &GLView::handleTouchesMove, 100, 210, 110);
    touch(view, &GLView::handleTouchesEnd, 100, 220, 120);
    // Slot 0 is free again.
    touch(view, &GLView::handleTouchesBegin, 300, 10, 20);
    // The cancel reports slot 1 with the point given in the cancel call.
    touch(view, &GLView::handleTouchesCancel, 200, 301, 151);
    touch(view, &GLView::handleTouchesEnd, 300, 11, 21);

    EXPECT_EQ(recorder.lines, (std::vector<std::string>{
                                  "began:0@200,100",
                                  "began:1@300,150",
                                  "moved:0@210,110",
                                  "ended:0@220,120",
                                  "began:0@10,20",
                                  "cancelled:1@301,151",
                                  "ended:0@11,21",
                              }));
}

TEST(GLView, TouchPointsAreInDesignPointsFromTheViewportCorner)
{
    TestGLView* view = TestGLView::create(1920.0f, 1080.0f);
    view->setDesignResolutionSize(960.0f, 640.0f, ResolutionPolicy::SHOW_ALL);
    TouchRecorder recorder;
    // SHOW_ALL puts the viewport at x = 150 with scale 1.6875, so the point (487.5, 168.75) maps
    // to ((487.5 - 150) / 1.6875, 168.75 / 1.6875) = (200, 100) in design points.
    touch(view, &GLView::handleTouchesBegin, 1, 150.0f + 337.5f, 168.75f);
    touch(view, &GLView::handleTouchesEnd, 1, 150.0f + 337.5f, 168.75f);
    EXPECT_EQ(recorder.lines, (std::vector<std::string>{"began:0@200,100", "ended:0@200,100"}));
}

TEST(GLView, SixteenthSimultaneousTouchIsDropped)
{
    TestGLView* view = TestGLView::create(800.0f, 600.0f);
    TouchRecorder recorder;
    // Ids 0..15 begin together; ids 0..14 take slots 0..14, and id 15 gets no event.
    for (intptr_t id = 0; id < 16; ++id)
        touch(view, &GLView::handleTouchesBegin, id, static_cast<float>(id), 0);
    ASSERT_EQ(recorder.lines.size(), 15u);
    EXPECT_EQ(recorder.lines.back(), "began:14@14,0");
    recorder.lines.clear();
    // Ending all sixteen yields 15 ends, because id 15 holds no slot and is skipped like any
    // unknown id.
    for (intptr_t id = 0; id < 16; ++id)
        touch(view, &GLView::handleTouchesEnd, id, 0, 0);
    EXPECT_EQ(recorder.lines.size(), 15u);
}
