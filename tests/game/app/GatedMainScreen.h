#pragma once

#include "game/app/MainScreen.h"
#include "game/client/Client.h"

#include "engine/2d/Scene.h"
#include "engine/base/AsyncTaskPool.h"
#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"
#include "tests/support/DirectorGLFixture.h"
#include "tests/support/TestTime.h"

#include <chrono>
#include <future>
#include <thread>

namespace game::testing {

// The main screen on the stage of a test window, with its client's load
// held back on the task pool's worker for other work until the test opens
// the gate. Open it before the window goes: the director's end waits for
// that worker.
class GatedMainScreen {
public:
    ~GatedMainScreen() { openGate(); }

    // Queues the gate ahead of the client's load, makes the screen, runs its
    // scene and draws one frame; null when the screen could not be made.
    MainScreen* start(engine::testing::DirectorGLFixture& window)
    {
        std::shared_future<void> gate = _gate.get_future().share();
        engine::AsyncTaskPool::getInstance()->enqueueTask(engine::AsyncTaskPool::TASK_OTHER, nullptr, nullptr,
                                                          [gate] { gate.wait(); });
        MainScreen* screen = MainScreen::create();
        if (!screen)
            return nullptr;
        engine::Scene* scene = engine::Scene::create();
        scene->addChild(screen);
        window.director()->runWithScene(scene);
        window.drawFrame();
        return screen;
    }

    void openGate()
    {
        if (!_open) {
            _gate.set_value();
            _open = true;
        }
    }

    // Main-thread ticks of 1/60 s until the condition holds; false when it
    // still does not after 30 s.
    template <class Done>
    static bool tickUntil(engine::testing::DirectorGLFixture& window, Done done)
    {
        const auto deadline = std::chrono::steady_clock::now() + engine::testing::scaled(std::chrono::seconds(30));
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            window.director()->getScheduler()->update(1.0f / 60.0f);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }

    // Opens the gate and ticks until the client runs (run state 3).
    bool runClient(engine::testing::DirectorGLFixture& window)
    {
        openGate();
        tickUntil(window, [] { return !GlobalClient || GlobalClient->runState == 3; });
        return GlobalClient && GlobalClient->runState == 3;
    }

private:
    std::promise<void> _gate;
    bool _open = false;
};

} // namespace game::testing
