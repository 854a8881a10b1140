#pragma once

#include "game/base/StartupValues.h"
#include "tests/support/DirectorGLFixture.h"
#include "tests/support/GLTestContext.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

namespace game::testing {

// An in-game fixture in the engine's window, whose size is the client's
// window size: the dialogs' scale is 1 and they can be drawn and clicked.
// The client's window size is put back afterwards. A fixture built on it
// goes on in its SetUp only while `Ready()` (no window: failed or skipped).
template <class InGameFixture>
class InWindow : public InGameFixture {
protected:
    static constexpr int32_t kWindowWidth = 800;
    static constexpr int32_t kWindowHeight = 600;

    void SetUp() override
    {
        gl = std::make_unique<engine::testing::DirectorGLFixture>(kWindowWidth, kWindowHeight);
        KORVANT_REQUIRE_GL_CONTEXT(*gl);
        _savedWidth = WindowWidth;
        _savedHeight = WindowHeight;
        WindowWidth = kWindowWidth;
        WindowHeight = kWindowHeight;
        InGameFixture::SetUp();
    }
    void TearDown() override
    {
        if (gl && gl->ok())
            InGameFixture::TearDown();
        gl.reset();
        WindowWidth = _savedWidth;
        WindowHeight = _savedHeight;
    }
    bool Ready() const { return gl && gl->ok() && !this->HasFatalFailure() && !this->IsSkipped(); }

    std::unique_ptr<engine::testing::DirectorGLFixture> gl;

private:
    int32_t _savedWidth = 0;
    int32_t _savedHeight = 0;
};

} // namespace game::testing
