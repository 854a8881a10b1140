#include "engine/base/Utils.h"

#include "engine/base/AsyncTaskPool.h"
#include "engine/base/Director.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/EventListenerCustom.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/GLCall.h"
#include "engine/platform/GLView.h"
#include "engine/renderer/CustomCommand.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/Renderer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale.h>
#include <memory>
#include <new>
#include <string>
#include <utility>

namespace engine::utils {

namespace {

constexpr size_t kAtofBufferSize = 256;
// Cut this many characters after the '.', leaving seven fraction digits.
constexpr size_t kFractionCut = 8;

locale_t cLocale()
{
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

using CaptureCallback = std::function<void(bool, const std::string&)>;

// The one capture in flight: its command, the listener waiting for the next
// drawn frame (retained while it waits) and whether a save is running.
// Main thread only.
struct CaptureState {
    CustomCommand command;
    EventListenerCustom* pendingListener = nullptr;
    bool running = false;
};

CaptureState& captureState()
{
    static CaptureState state;
    return state;
}

void finishCapture(const CaptureCallback& afterCaptured, bool saved, const std::string& outputFile)
{
    if (afterCaptured)
        afterCaptured(saved, outputFile);
    captureState().running = false;
}

// A frame's picture until the worker has saved it. A loading screen drops
// the queued save with its completion: the job then ends the capture as
// failed when it goes, or every later capture would be refused as running.
struct SaveJob {
    Image* image;
    std::string outputFile;
    CaptureCallback afterCaptured;
    bool saved = false;
    // Set by the worker once the save has run.
    bool ran = false;

    SaveJob(Image* picture, std::string file, CaptureCallback callback)
        : image(picture), outputFile(std::move(file)), afterCaptured(std::move(callback))
    {
    }
    SaveJob(const SaveJob&) = delete;
    SaveJob& operator=(const SaveJob&) = delete;

    ~SaveJob()
    {
        image->release();
        if (!ran)
            Director::performInMainThread([callback = afterCaptured, file = outputFile] {
                finishCapture(callback, false, file);
            });
    }
};

void onCaptureScreen(const CaptureCallback& afterCaptured, const std::string& filename)
{
    CaptureState& state = captureState();
    if (state.running) {
        if (afterCaptured)
            afterCaptured(false, filename);
        return;
    }
    state.running = true;

    int width = 0;
    int height = 0;
    if (GLView* view = Director::getInstance()->getOpenGLView()) {
        const Size& frame = view->getFrameSize();
        const float scale = view->getFrameZoomFactor() * static_cast<float>(view->getRetinaFactor());
        width = std::max(static_cast<int>(frame.width * scale), 0);
        height = std::max(static_cast<int>(frame.height * scale), 0);
    }

    auto* image = new (std::nothrow) Image;
    if (!image) {
        if (afterCaptured)
            afterCaptured(false, std::string());
        state.running = false;
        return;
    }
    if (width > 0 && height > 0) {
        const size_t rowBytes = static_cast<size_t>(width) * 4;
        const size_t total = rowBytes * static_cast<size_t>(height);
        std::unique_ptr<unsigned char[]> pixels(new (std::nothrow) unsigned char[total]);
        std::unique_ptr<unsigned char[]> flipped(new (std::nothrow) unsigned char[total]);
        if (pixels && flipped) {
            glcall::pixelStorei(GL_PACK_ALIGNMENT, 1);
            glcall::readPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.get());
            // GL gives the bottom row first; files start with the top one.
            for (size_t row = 0; row < static_cast<size_t>(height); ++row)
                std::memcpy(flipped.get() + (static_cast<size_t>(height) - 1 - row) * rowBytes,
                            pixels.get() + row * rowBytes, rowBytes);
            image->initWithRawData(flipped.get(), static_cast<ssize_t>(total), width, height);
        }
    }

    FileUtils* files = FileUtils::getInstance();
    const std::string outputFile = files->isAbsolutePath(filename) ? filename : files->getWritablePath() + filename;
    // Written by the worker, read by the completion, which the pool runs after the task.
    auto job = std::make_shared<SaveJob>(image, outputFile, afterCaptured);
    AsyncTaskPool::getInstance()->enqueueTask(
        AsyncTaskPool::TASK_IO, [job](void*) { finishCapture(job->afterCaptured, job->saved, job->outputFile); },
        nullptr,
        [job] {
            job->saved = job->image->saveToFile(job->outputFile);
            job->ran = true;
        });
}

void onAfterDraw()
{
    CaptureState& state = captureState();
    Director* director = Director::getInstance();
    EventListenerCustom* listener = state.pendingListener;
    state.pendingListener = nullptr;
    director->getEventDispatcher()->removeEventListener(listener);
    // It is running now: let go of it after the frame.
    if (listener)
        listener->autorelease();
    director->getRenderer()->addCommand(&state.command);
    director->getRenderer()->render();
}

} // namespace

void captureScreen(const CaptureCallback& afterCaptured, const std::string& filename)
{
    CaptureState& state = captureState();
    if (state.pendingListener) {
        if (state.pendingListener->isRegistered())
            return;
        // The dispatcher dropped it (a director reset): no frame will come.
        safeRelease(state.pendingListener);
    }

    // Sorts after every other command of its queue.
    state.command.init(std::numeric_limits<float>::max());
    state.command.func = [afterCaptured, filename] { onCaptureScreen(afterCaptured, filename); };

    state.pendingListener =
        EventListenerCustom::create(Director::EVENT_AFTER_DRAW, [](EventCustom*) { onAfterDraw(); });
    state.pendingListener->retain();
    Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(state.pendingListener, 1);
}

double atof(const char* text)
{
    if (!text)
        return 0.0;

    char buffer[kAtofBufferSize];
    std::strncpy(buffer, text, kAtofBufferSize - 1);
    buffer[kAtofBufferSize - 1] = '\0';

    if (char* dot = std::strchr(buffer, '.')) {
        const size_t cut = static_cast<size_t>(dot - buffer) + kFractionCut;
        if (cut < kAtofBufferSize)
            buffer[cut] = '\0';
    }

    return strtod_l(buffer, nullptr, cLocale());
}

} // namespace engine::utils
