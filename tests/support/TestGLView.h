#pragma once

#include "engine/math/Rect.h"
#include "engine/platform/GLView.h"

#include <functional>

namespace engine::testing {

// A GL view without a window for tests of the frame loop: counts what the
// engine asks of it, and closes when told to (or when its hook says so).
class TestGLView : public GLView {
public:
    // Autoreleased, like a platform view; frame and design size (w, h).
    static TestGLView* create(float width = 800.0f, float height = 600.0f);

    ~TestGLView() override;

    void end() override;
    bool isOpenGLReady() override;
    void swapBuffers() override;
    void setIMEKeyboardState(bool) override {}
    // Runs the hook first (tests move the fake clock there), then answers.
    bool windowShouldClose() override;
    void pollEvents() override;
    void setViewPortInPoints(float x, float y, float width, float height) override;

    void requestClose() { _closeRequested = true; }
    void setWindowShouldCloseHook(std::function<bool()> hook) { _hook = std::move(hook); }

    int swapCount() const { return _swapCount; }
    int pollCount() const { return _pollCount; }
    int endCount() const { return _endCount; }
    int closeQueryCount() const { return _closeQueryCount; }
    const Rect& lastViewPortInPoints() const { return _lastViewPort; }

    // Views destroyed so far in the process (a view may die inside the engine).
    static int destroyedCount();

private:
    TestGLView() = default;

    std::function<bool()> _hook;
    bool _closeRequested = false;
    bool _ended = false;
    int _swapCount = 0;
    int _pollCount = 0;
    int _endCount = 0;
    int _closeQueryCount = 0;
    Rect _lastViewPort;
};

} // namespace engine::testing
