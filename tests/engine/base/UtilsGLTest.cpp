/*
 * Tests utils::captureScreen against a real GL context. The fixture installs a kWidth by kHeight
 * test view and paints each frame red with a blue lower half. A capture request is taken from the
 * next drawn frame and the pixels are saved by the AsyncTaskPool input/output worker. The callback
 * arrives on the main thread only as later frames run, which is why drawUntil exists. HeldWorker
 * blocks that worker so tests can draw a frame while a save is pending, or drop a queued save, and
 * the saved images are decoded again with Image and checked pixel by pixel.
 */
#include "engine/base/Utils.h"

#include "engine/base/AsyncTaskPool.h"
#include "engine/base/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/renderer/CustomCommand.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/QuadCommand.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"
#include "tests/support/DirectorGLFixture.h"
#include "tests/support/GLTestContext.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestGLView.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>
#include <vector>

using namespace engine;
using engine::testing::DirectorGLFixture;
using engine::testing::GLTestContext;
using engine::testing::TestGLView;
using engine::testing::TempDir;

namespace {

constexpr int kWidth = 32;
constexpr int kHeight = 16;

// Records the arguments of each result callback and counts the calls, so tests can check that it
// ran once and with which path.
struct Capture {
    int calls = 0;
    bool succeeded = false;
    std::string path;

    std::function<void(bool, const std::string&)> callback()
    {
        return [this](bool ok, const std::string& file) {
            ++calls;
            succeeded = ok;
            path = file;
        };
    }
};

class CaptureScreenGL : public ::testing::Test {
protected:
    void SetUp() override
    {
        KORVANT_REQUIRE_GL_CONTEXT(_context);
        _director = Director::getInstance();
        _director->setOpenGLView(TestGLView::create(static_cast<float>(kWidth), static_cast<float>(kHeight)));
        FileUtils::getInstance()->setWritablePath(_dir.path());
        // Red everywhere, then a blue quad over the lower half (points under
        // the 2D projection, vertex colours on a white texel).
        _director->setProjection(Director::Projection::_2D);
        // The clear is a custom command at global order 0 and the quad a quad command at 1, so the
        // quad lands on top of the cleared frame.
        _paint.init(0.0f);
        _paint.func = [] {
            glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
        };
        // A single white texel, so sampling it leaves the vertex colour as it is.
        const unsigned char white[4] = {255, 255, 255, 255};
        ASSERT_TRUE(_white->initWithData(white, 4, PixelFormat::RGBA8888, 1, 1, Size::ZERO));
        const Color4B blue(0, 0, 255, 255);
        const float right = static_cast<float>(kWidth);
        // kHeight / 2 is 8, so the quad spans y from 0 to 8 points from the bottom, the lower half
        // of the 16-point view.
        const float middle = static_cast<float>(kHeight / 2);
        _lowerHalf.tl = {Vec3(0.0f, middle, 0.0f), blue, Tex2F(0.0f, 1.0f)};
        _lowerHalf.bl = {Vec3(0.0f, 0.0f, 0.0f), blue, Tex2F(0.0f, 0.0f)};
        _lowerHalf.tr = {Vec3(right, middle, 0.0f), blue, Tex2F(1.0f, 1.0f)};
        _lowerHalf.br = {Vec3(right, 0.0f, 0.0f), blue, Tex2F(1.0f, 0.0f)};
        _blue.init(1.0f, _white->getName(),
                   GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP),
                   BlendFunc(), &_lowerHalf, 1, Mat4::IDENTITY, 0);
    }

    void TearDown() override
    {
        // _white is created in its member initializer, so it is released here whatever the test
        // did.
        _white->release();
        // Purged while the context is still current.
        if (Director* director = Director::getInstanceIfExists()) {
            director->end();
            director->mainLoop();
        }
    }

    // Queues the clear and the quad, then draws one frame; a pending capture request is taken from
    // this frame.
    void drawPaintedFrame()
    {
        _director->getRenderer()->addCommand(&_paint);
        _director->getRenderer()->addCommand(&_blue);
        _director->drawScene();
    }

    // Frames run the main-thread queue that carries the save's completion.
    bool drawUntil(const std::function<bool()>& done)
    {
        // Gives up after 2000 frames, at least about two seconds with the 1 ms sleeps. done is
        // checked once more, so a completion on the last frame counts.
        for (int frame = 0; frame < 2000 && !done(); ++frame) {
            _director->drawScene();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }

    // Drawn through a test view into a plain GL window: the frame is the back
    // buffer, as with the desktop window.
    GLTestContext _context{kWidth, kHeight};
    Director* _director = nullptr;
    TempDir _dir;
    CustomCommand _paint;
    Texture2D* _white = new Texture2D();
    V3F_C4B_T2F_Quad _lowerHalf;
    QuadCommand _blue;
};

// Holds the input/output worker, so that a save queued behind it waits,
// until opened (at the latest when it goes).
class HeldWorker {
public:
    HeldWorker()
    {
        // A shared_future is copied into the task, because std::function needs a copyable lambda;
        // the worker waits on it until the promise is set.
        std::shared_future<void> opened = _gate.get_future().share();
        // The queued task blocks the input/output worker thread, so a save queued after it cannot
        // start until open is called.
        AsyncTaskPool::getInstance()->enqueueTask(
            AsyncTaskPool::TASK_IO, [](void*) {}, nullptr, [opened] { opened.wait(); });
    }
    ~HeldWorker() { open(); }
    HeldWorker(const HeldWorker&) = delete;
    HeldWorker& operator=(const HeldWorker&) = delete;

    // _opened stops the promise from being set twice, which would throw std::future_error, since
    // the destructor calls open after a test may already have.
    void open()
    {
        if (!_opened)
            _gate.set_value();
        _opened = true;
    }

private:
    std::promise<void> _gate;
    bool _opened = false;
};

std::vector<unsigned char> pixelOf(const Image& image, int x, int y)
{
    // Rows are packed RGB888, three bytes per pixel, starting with row 0. For example, x = 2, y =
    // 1 in a 32-wide image starts at (32 + 2) * 3 = 102.
    const unsigned char* p = image.getData() + (static_cast<size_t>(y) * image.getWidth() + x) * 3;
    return {p[0], p[1], p[2]};
}

} // namespace

TEST_F(CaptureScreenGL, SavesTheNextFrameTopRowFirstUnderTheWritableFolder)
{
    Capture capture;
    utils::captureScreen(capture.callback(), "shot.png");
    drawPaintedFrame();
    ASSERT_TRUE(drawUntil([&] { return capture.calls > 0; }));
    EXPECT_EQ(capture.calls, 1);
    EXPECT_TRUE(capture.succeeded);
    // A relative name is joined to the writable folder, and the callback reports the full path.
    EXPECT_EQ(capture.path, _dir.path() + "shot.png");

    Image* image = new Image();
    ASSERT_TRUE(image->initWithImageFile(capture.path));
    EXPECT_EQ(image->getWidth(), kWidth);
    EXPECT_EQ(image->getHeight(), kHeight);
    // Row 0 of the saved image must be the red top of the screen and the last row blue, although
    // GL reads rows bottom first.
    ASSERT_EQ(image->getRenderFormat(), PixelFormat::RGB888);
    for (int x = 0; x < kWidth; ++x) {
        EXPECT_EQ(pixelOf(*image, x, 0), (std::vector<unsigned char>{255, 0, 0})) << x;
        EXPECT_EQ(pixelOf(*image, x, kHeight - 1), (std::vector<unsigned char>{0, 0, 255})) << x;
    }
    image->release();
}

TEST_F(CaptureScreenGL, AnUnknownExtensionFailsWithTheFullPath)
{
    Capture capture;
    utils::captureScreen(capture.callback(), "shot.bmp");
    drawPaintedFrame();
    ASSERT_TRUE(drawUntil([&] { return capture.calls > 0; }));
    EXPECT_FALSE(capture.succeeded);
    EXPECT_EQ(capture.path, _dir.path() + "shot.bmp");
}

TEST_F(CaptureScreenGL, AnAbsolutePathIsKeptAndJpegWorks)
{
    Capture capture;
    const std::string path = _dir.path() + "elsewhere.jpg";
    utils::captureScreen(capture.callback(), path);
    drawPaintedFrame();
    ASSERT_TRUE(drawUntil([&] { return capture.calls > 0; }));
    EXPECT_TRUE(capture.succeeded);
    EXPECT_EQ(capture.path, path);

    Image* image = new Image();
    ASSERT_TRUE(image->initWithImageFile(path));
    // JPEG is lossy, so the colour near the top is checked against thresholds instead of exact
    // values.
    const std::vector<unsigned char> top = pixelOf(*image, kWidth / 2, 1);
    EXPECT_GT(top[0], 200);
    EXPECT_LT(top[2], 60);
    image->release();
}

TEST_F(CaptureScreenGL, TwoRequestsBeforeTheFrameGiveOneCallbackAndOneFile)
{
    Capture first;
    Capture second;
    utils::captureScreen(first.callback(), "first.png");
    utils::captureScreen(second.callback(), "second.png");
    drawPaintedFrame();
    ASSERT_TRUE(drawUntil([&] { return first.calls > 0; }));
    EXPECT_TRUE(first.succeeded);
    // Once the first save has completed, the second request has produced neither a callback nor a
    // file.
    EXPECT_EQ(second.calls, 0);
    EXPECT_FALSE(FileUtils::getInstance()->isFileExist(_dir.path() + "second.png"));
}

TEST_F(CaptureScreenGL, AFrameReadWhileTheLastSaveRunsFailsAtOnce)
{
    // The first save waits.
    HeldWorker worker;

    Capture first;
    utils::captureScreen(first.callback(), "first.png");
    drawPaintedFrame();
    Capture second;
    utils::captureScreen(second.callback(), "second.png");
    drawPaintedFrame();
    // The second capture fails inside drawPaintedFrame itself, before any later frame, and reports
    // the name as given rather than the full path.
    EXPECT_EQ(second.calls, 1);
    EXPECT_FALSE(second.succeeded);
    EXPECT_EQ(second.path, "second.png");
    EXPECT_EQ(first.calls, 0);

    // Releasing the worker lets the first save run; its result arrives over later frames.
    worker.open();
    ASSERT_TRUE(drawUntil([&] { return first.calls > 0; }));
    EXPECT_TRUE(first.succeeded);

    // Idle again: the next capture works.
    Capture third;
    utils::captureScreen(third.callback(), "third.png");
    drawPaintedFrame();
    ASSERT_TRUE(drawUntil([&] { return third.calls > 0; }));
    EXPECT_TRUE(third.succeeded);
}

// A loading screen empties the input/output queue: the save dropped there
// ends its capture as failed, and the next capture works.
TEST_F(CaptureScreenGL, ASaveDroppedFromTheQueueFailsAndTheNextCaptureWorks)
{
    HeldWorker worker;
    Capture dropped;
    utils::captureScreen(dropped.callback(), "dropped.png");
    drawPaintedFrame();
    // stopTasks drops the save queued behind the held task, so opening the worker afterwards lets
    // the held task finish without the save running.
    AsyncTaskPool::getInstance()->stopTasks(AsyncTaskPool::TASK_IO);
    worker.open();
    ASSERT_TRUE(drawUntil([&] { return dropped.calls > 0; }));
    EXPECT_FALSE(dropped.succeeded);
    // The dropped save still reports through its callback, as a failure with the full path.
    EXPECT_EQ(dropped.path, _dir.path() + "dropped.png");
    EXPECT_FALSE(FileUtils::getInstance()->isFileExist(_dir.path() + "dropped.png"));

    Capture next;
    utils::captureScreen(next.callback(), "next.png");
    drawPaintedFrame();
    ASSERT_TRUE(drawUntil([&] { return next.calls > 0; }));
    EXPECT_TRUE(next.succeeded);
    EXPECT_TRUE(FileUtils::getInstance()->isFileExist(_dir.path() + "next.png"));
}

TEST(CaptureScreenAfterReset, ARequestWhoseFrameNeverCameDoesNotBlockTheNext)
{
    {
        DirectorGLFixture fixture;
        KORVANT_REQUIRE_GL_CONTEXT(fixture);
        Capture lost;
        // Requested with no frame drawn, so the request is still pending when the fixture and its
        // director go away.
        utils::captureScreen(lost.callback(), "lost.png");
        // The director goes with the request pending.
    }
    DirectorGLFixture fixture;
    KORVANT_REQUIRE_GL_CONTEXT(fixture);
    TempDir dir;
    FileUtils::getInstance()->setWritablePath(dir.path());
    Capture capture;
    utils::captureScreen(capture.callback(), "after.png");
    // The capture must succeed and call back exactly once. This shows that the request left over
    // from the previous director does not block this one.
    fixture.drawFrame();
    for (int frame = 0; frame < 2000 && capture.calls == 0; ++frame) {
        fixture.drawFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(capture.calls, 1);
    EXPECT_TRUE(capture.succeeded);
}
