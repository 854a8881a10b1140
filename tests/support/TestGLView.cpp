/*
 * Counts the calls a frame loop makes on a view and settles the close answer from requestClose,
 * end or the hook; a static count of destructor runs outlives every view.
 */
#include "tests/support/TestGLView.h"

namespace engine::testing {

namespace {
int s_destroyed = 0;
} // namespace

TestGLView* TestGLView::create(float width, float height)
{
    auto* view = new TestGLView;
    view->setFrameSize(width, height);
    view->autorelease();
    return view;
}

TestGLView::~TestGLView()
{
    ++s_destroyed;
}

void TestGLView::end()
{
    ++_endCount;
    _ended = true;
    _closeRequested = true;
    // Drops one reference, so the view may be destroyed here; isOpenGLReady answers false from now
    // on.
    release();
}

bool TestGLView::isOpenGLReady()
{
    return !_ended;
}

void TestGLView::swapBuffers()
{
    ++_swapCount;
}

bool TestGLView::windowShouldClose()
{
    ++_closeQueryCount;
    // A true answer latches: later queries stay true even if the hook turns false.
    if (_hook && _hook())
        _closeRequested = true;
    return _closeRequested;
}

void TestGLView::pollEvents()
{
    ++_pollCount;
}

void TestGLView::setViewPortInPoints(float x, float y, float width, float height)
{
    _lastViewPort = Rect(x, y, width, height);
    GLView::setViewPortInPoints(x, y, width, height);
}

int TestGLView::destroyedCount()
{
    return s_destroyed;
}

} // namespace engine::testing
