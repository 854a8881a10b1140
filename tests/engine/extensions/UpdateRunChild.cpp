// One start of the asset manager over a storage folder, as the update screen
// makes it, in a process of its own so that a test can end it with SIGKILL
// in the middle of a commit, or of a start's completion of one: what a
// kill, a crash or a power loss leaves on the disk.
//
//   update_run_child <storage folder> <certificates> <kill> [start-only]
//
// <kill> is the number of the step after which the process kills itself,
// or a step's name ("in keep.txt"), or "none"; "stop:<start of a name>"
// stops the process instead (SIGSTOP) after the first step whose name
// starts so, for a test to start another copy meanwhile and let this one
// go on with SIGCONT. Each step is printed as "step <name>" as it passes,
// each event of the update as "event <code> <asset id> : <message>". With
// "start-only" the manager is only made (which completes a cut commit);
// otherwise it updates until it settles and prints "state <number>". Exit 0
// unless it could not run.

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/PoolManager.h"
#include "engine/base/Scheduler.h"
#include "engine/extensions/AssetsManagerEx.h"
#include "engine/extensions/EventListenerAssetsManagerEx.h"
#include "engine/extensions/UpdateStaging.h"
#include "engine/network/Downloader.h"
#include "tests/support/EngineTestEnvironment.h"
#include "tests/support/StandInDigest.h"
#include "tests/support/WaitFor.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

using namespace engine;
using namespace engine::extension;
using State = AssetsManagerEx::State;

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: update_run_child <storage folder> <certificates> <kill> [start-only]\n");
        return 2;
    }
    const std::string storage = argv[1];
    const std::string kill = argv[3];
    const bool startOnly = argc > 4 && std::string(argv[4]) == "start-only";
    const long killAt = std::strtol(kill.c_str(), nullptr, 10);
    const std::string stopPrefix = "stop:";
    const std::string stopAt = kill.compare(0, stopPrefix.size(), stopPrefix) == 0 ? kill.substr(stopPrefix.size()) : "";
    bool stopped = false;
    long steps = 0;
    UpdateStaging::setStepHook([&](const std::string& step) {
        std::printf("step %s\n", step.c_str());
        std::fflush(stdout);
        if (++steps == killAt || step == kill)
            std::raise(SIGKILL);
        if (!stopAt.empty() && !stopped && step.compare(0, stopAt.size(), stopAt) == 0) {
            stopped = true;
            std::raise(SIGSTOP);
        }
    });
    network::Downloader::setSSLVerification(argv[2]);

    Director* director = Director::getInstance();
    director->getEventDispatcher()->setEnabled(true);
    AssetsManagerEx* manager = AssetsManagerEx::create(storage + AssetsManagerEx::MANIFEST_FILENAME, storage);
    manager->retain();
    manager->setFileDigest(testing::standInFileDigest);
    auto* listener = EventListenerAssetsManagerEx::create(manager, [](EventAssetsManagerEx* event) {
        std::printf("event %d %s : %s\n", static_cast<int>(event->getEventCode()), event->getAssetId().c_str(),
                    event->getMessage().c_str());
        std::fflush(stdout);
    });
    director->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
    if (!startOnly) {
        manager->update();
        testing::waitFor(
            [&] {
                const State state = manager->getState();
                return state == State::UP_TO_DATE || state == State::FAIL_TO_UPDATE;
            },
            [&] {
                director->getScheduler()->update(0.1f);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            });
        std::printf("state %d\n", static_cast<int>(manager->getState()));
    }
    director->getEventDispatcher()->removeEventListener(listener);
    manager->release();
    PoolManager::getInstance()->getCurrentPool()->clear();
    testing::resetEngineSingletons();
    return 0;
}
