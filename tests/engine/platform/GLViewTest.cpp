#include "engine/platform/GLView.h"
#include "tests/support/TestGLView.h"

#include <gtest/gtest.h>

using namespace engine;
using engine::testing::TestGLView;

TEST(GLView, FrameSizeIsTheDesignSizeWhileNoPolicyIsSet)
{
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
    EXPECT_FALSE(view->setContentScaleFactor(2.0f));
    EXPECT_FALSE(view->isRetinaDisplay());
    view->setViewName("Korvant");
    EXPECT_EQ(view->getViewName(), "Korvant");
}

TEST(GLView, ContextAttributesStartAt565WithDepth16)
{
    const GLContextAttrs saved = GLView::getGLContextAttrs();
    const GLContextAttrs defaults;
    EXPECT_EQ(defaults.redBits, 5);
    EXPECT_EQ(defaults.greenBits, 6);
    EXPECT_EQ(defaults.blueBits, 5);
    EXPECT_EQ(defaults.alphaBits, 0);
    EXPECT_EQ(defaults.depthBits, 16);
    EXPECT_EQ(defaults.stencilBits, 0);

    GLContextAttrs attrs;
    attrs.alphaBits = 8;
    GLView::setGLContextAttrs(attrs);
    EXPECT_EQ(GLView::getGLContextAttrs().alphaBits, 8);
    GLView::setGLContextAttrs(saved);
}
