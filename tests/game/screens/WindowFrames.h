#pragma once

#include "game/ui/DialogItem.h"
#include "tests/support/DirectorGLFixture.h"
#include "tests/support/FakeClock.h"

#include "engine/platform/GLViewImpl.h"

#include <GLFW/glfw3.h>

#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

namespace game::testing {

// One frame of 40 ms of a client in a real window: the window's events, the
// network, the dialogs' tick, the drawing. The pause lets the loopback peer
// answer between frames.
inline std::vector<uint8_t> NextFrame(engine::testing::DirectorGLFixture& window, engine::testing::FakeClock& clock)
{
    clock.advanceSeconds(0.04);
    std::vector<uint8_t> pixels = window.drawFrame();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return pixels;
}

// The same frame when the test does not look at its pixels.
inline void StepFrame(engine::testing::DirectorGLFixture& window, engine::testing::FakeClock& clock)
{
    clock.advanceSeconds(0.04);
    window.stepFrame();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Frames until done() holds, at most `limit`; whether it holds.
template <class Done>
bool FramesUntil(engine::testing::DirectorGLFixture& window, engine::testing::FakeClock& clock, Done done,
                 int limit = 1500)
{
    for (int i = 0; i < limit && !done(); ++i)
        StepFrame(window, clock);
    return done();
}

// The pointer to (x, y), then a left press and release: the window's own
// events, a frame after each.
inline void ClickAt(engine::testing::DirectorGLFixture& window, engine::testing::FakeClock& clock, float x, float y)
{
    window.view()->onCursorMove(x, y);
    StepFrame(window, clock);
    window.view()->onMouseButton(GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, 0);
    StepFrame(window, clock);
    window.view()->onMouseButton(GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE, 0);
    StepFrame(window, clock);
}

// A click at the fraction of the item's width, in its middle row.
inline void ClickItemAt(engine::testing::DirectorGLFixture& window, engine::testing::FakeClock& clock,
                        DialogItem& item, float fraction = 0.5f)
{
    const DialogRect& rect = item.GetScreenRect();
    ClickAt(window, clock, rect.x + rect.w * fraction, rect.y + rect.h / 2);
}

} // namespace game::testing
