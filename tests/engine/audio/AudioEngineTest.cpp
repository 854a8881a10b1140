/*
 * Checks the AudioEngine front end: ids and their limit, refusals, volume, pause and resume, lazy
 * start from several threads, and how ending or restarting the Director ends sound. Each test
 * creates the Director, plays fixtures and drives frames with runFramesUntil. DecodersHeld pins
 * the decoding threads, so a play can be watched while its file still waits to decode and its
 * state is INITIALIZING. The ending cases check that the back end is gone (getImpl gives null),
 * that the old id is forgotten, and that the next play builds a new back end.
 */
#include "engine/audio/AudioEngine.h"

#include "engine/audio/AudioEngineImpl.h"
#include "engine/base/Director.h"
#include "tests/engine/audio/AudioTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using namespace engine;
using namespace engine::testing;
using engine::experimental::AudioEngine;
using engine::experimental::AudioEngineImpl;
using AudioState = AudioEngine::AudioState;

namespace {

// At about 16.7 ms of real sleep per frame in runFramesUntil, 60 frames make roughly one second.
constexpr int kSecondOfFrames = 60;
// Expects a live id: getAudioInfo returns null for an id the engine does not know.
AudioState stateOf(int audioID)
{
    return AudioEngine::getAudioInfo(audioID)->state;
}

// Occupies the four decoding threads until released, so that a file stays
// "still decoding" for as long as a test needs. The held tasks share the
// state, since they wake after the holder may have gone.
class DecodersHeld {
public:
    // Each queued task increments waiting and notifies, then blocks until released is set; the
    // constructor waits for waiting to reach four, so every decoder is busy before it returns.
    DecodersHeld()
        : _state(std::make_shared<State>())
    {
        for (int index = 0; index < 4; ++index) {
            AudioEngine::addTask([state = _state] {
                std::unique_lock<std::mutex> lock(state->mutex);
                ++state->waiting;
                // notify_all wakes the constructor's wait; the same condition later wakes the
                // tasks when release sets the flag.
                state->condition.notify_all();
                state->condition.wait(lock, [&] { return state->released; });
            });
        }
        std::unique_lock<std::mutex> lock(_state->mutex);
        _state->condition.wait(lock, [this] { return _state->waiting == 4; });
    }
    // Leaving the scope frees the decoders; a release already called only sets the flag again.
    ~DecodersHeld() { release(); }

    // The flag is set under the mutex, so a task checking its predicate cannot miss the notify.
    void release()
    {
        std::lock_guard<std::mutex> lock(_state->mutex);
        _state->released = true;
        _state->condition.notify_all();
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable condition;
        int waiting = 0;
        bool released = false;
    };
    std::shared_ptr<State> _state;
};

} // namespace

TEST(AudioEngine, AShortOggPlaysAndTheTickCollectsItAndUnschedulesItself)
{
    Director::getInstance();
    const int id = AudioEngine::play2d(audioFixture("tone440.ogg"));
    ASSERT_GE(id, 0);
    AudioEngineImpl* impl = AudioEngine::getImpl();
    ASSERT_NE(impl, nullptr);
    // Right after play2d, before any frame, the tick is scheduled and one source is taken.
    EXPECT_TRUE(impl->isTickScheduled());
    EXPECT_EQ(impl->getSourcesInUse(), 1);

    ASSERT_TRUE(runFramesUntil([&] { return isLive(id) && stateOf(id) == AudioState::PLAYING; }, kPatience));
    // 0.3 s of sound: gone within a second of frames after it started.
    EXPECT_TRUE(runFramesUntil([&] { return !isLive(id); }, kSecondOfFrames));
    EXPECT_FALSE(impl->hasPlayer(id));
    EXPECT_EQ(impl->getSourcesInUse(), 0);
    EXPECT_FALSE(impl->isTickScheduled());

    // The next play schedules the tick again.
    const int next = AudioEngine::play2d(audioFixture("tone440.ogg"));
    ASSERT_GE(next, 0);
    // The next id is larger than the previous one, so a collected id is not handed out again at
    // once.
    EXPECT_GT(next, id);
    EXPECT_TRUE(impl->isTickScheduled());
}

TEST(AudioEngine, The33rdLiveIdIsRefusedUntilOneStops)
{
    Director::getInstance();
    LogLines log;
    const std::string path = audioFixture("long.ogg");
    std::vector<int> ids;
    // MAX_INSTANCES plays of the long file all get ids; the one after them is refused with a log
    // line naming the path.
    for (int index = 0; index < AudioEngine::MAX_INSTANCES; ++index) {
        ids.push_back(AudioEngine::play2d(path));
        ASSERT_GE(ids.back(), 0) << index;
    }
    EXPECT_EQ(AudioEngine::play2d(path), AudioEngine::INVALID_AUDIO_ID);
    EXPECT_EQ(log.countContaining("Fail to play " + path + " cause by limited max instance of AudioEngine"), 1);

    // Stopping one id frees its slot at once, without running a frame.
    AudioEngine::stop(ids[5]);
    EXPECT_FALSE(isLive(ids[5]));
    EXPECT_GE(AudioEngine::play2d(path), 0);
}

TEST(AudioEngine, AWaveFileIsRefusedAsUnsupported)
{
    Director::getInstance();
    LogLines log;
    const std::string path = audioFixture("tone.wav");
    // The wave file is refused with a log line, and no source is taken.
    EXPECT_EQ(AudioEngine::play2d(path), AudioEngine::INVALID_AUDIO_ID);
    EXPECT_EQ(log.countContaining("Unsupported media type file: " + path), 1);
    EXPECT_EQ(AudioEngine::getImpl()->getSourcesInUse(), 0);
}

TEST(AudioEngine, AMissingFileIsRefusedSilently)
{
    Director::getInstance();
    LogLines log;
    // A missing file is refused without any log line.
    EXPECT_EQ(AudioEngine::play2d(audioFixture("missing.ogg")), AudioEngine::INVALID_AUDIO_ID);
    EXPECT_TRUE(log.lines().empty());
}

TEST(AudioEngine, TwoPlaysDuringDecodingReturnAtOnceAndStartOnTheMainThread)
{
    Director::getInstance();
    ASSERT_TRUE(AudioEngine::lazyInit());
    DecodersHeld held;
    const std::string path = audioFixture("tone440.ogg");
    // The decode of the file is queued behind the held decoders: play2d
    // must not wait for it.
    const int first = AudioEngine::play2d(path);
    const int second = AudioEngine::play2d(path);
    ASSERT_GE(first, 0);
    ASSERT_GT(second, first);
    // Both ids exist but their decode has not run, so both report INITIALIZING.
    EXPECT_EQ(stateOf(first), AudioState::INITIALIZING);
    EXPECT_EQ(stateOf(second), AudioState::INITIALIZING);

    held.release();
    // Both start, on the main thread (only a scheduler update starts them).
    ASSERT_TRUE(runFramesUntil(
        [&] { return stateOf(first) == AudioState::PLAYING && stateOf(second) == AudioState::PLAYING; }, kPatience));
}

TEST(AudioEngine, VolumeIsClampedToTheUnitRange)
{
    Director::getInstance();
    struct Case {
        float requested;
        float stored;
    };
    // Play stores 1.5 as 1.0, -0.2 as 0.0 and keeps 0.25; setVolume then gets 3.5, 1.8 and 2.25,
    // and each is stored as 1.0.
    const Case cases[] = {{1.5f, 1.0f}, {-0.2f, 0.0f}, {0.25f, 0.25f}};
    for (const Case& item : cases) {
        const int id = AudioEngine::play2d(audioFixture("tone440.ogg"), false, item.requested);
        ASSERT_GE(id, 0);
        EXPECT_EQ(AudioEngine::getAudioInfo(id)->volume, item.stored) << item.requested;
        AudioEngine::setVolume(id, item.requested + 2.0f);
        EXPECT_EQ(AudioEngine::getAudioInfo(id)->volume, 1.0f);
    }
}

TEST(AudioEngine, PauseAndResumeFollowTheState)
{
    Director::getInstance();
    ASSERT_TRUE(AudioEngine::lazyInit());
    const std::string path = audioFixture("long.ogg");
    int id = AudioEngine::INVALID_AUDIO_ID;
    {
        // The scope ends with the decoders released, so the pause is tried before decoding can
        // start.
        DecodersHeld held;
        id = AudioEngine::play2d(path, true);
        ASSERT_GE(id, 0);
        // Not started yet: pause does nothing.
        AudioEngine::pause(id);
        EXPECT_EQ(stateOf(id), AudioState::INITIALIZING);
    }
    ASSERT_TRUE(runFramesUntil([&] { return stateOf(id) == AudioState::PLAYING; }, kPatience));
    AudioEngine::resume(id); // playing: nothing to resume
    EXPECT_EQ(stateOf(id), AudioState::PLAYING);
    AudioEngine::pause(id);
    EXPECT_EQ(stateOf(id), AudioState::PAUSED);
    // A paused sound is not collected by the tick.
    runFramesUntil([] { return false; }, 10);
    EXPECT_TRUE(isLive(id));
    AudioEngine::resume(id);
    EXPECT_EQ(stateOf(id), AudioState::PLAYING);
    AudioEngine::stop(id);
    EXPECT_FALSE(isLive(id));
}

TEST(AudioEngine, UnknownIdsAreIgnored)
{
    Director::getInstance();
    ASSERT_TRUE(AudioEngine::lazyInit());
    // Every call on an id the engine does not know returns without effect, and getAudioInfo gives
    // null.
    AudioEngine::stop(12345);
    AudioEngine::pause(12345);
    AudioEngine::resume(12345);
    AudioEngine::setVolume(12345, 0.5f);
    EXPECT_EQ(AudioEngine::getAudioInfo(12345), nullptr);
}

TEST(AudioEngine, LazyInitFromSeveralThreadsBuildsOneBackEnd)
{
    Director::getInstance();
    std::atomic<int> succeeded{0};
    std::vector<std::thread> threads;
    for (int index = 0; index < 4; ++index)
        threads.emplace_back([&] { succeeded += AudioEngine::lazyInit() ? 1 : 0; });
    const bool mainResult = AudioEngine::lazyInit();
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_TRUE(mainResult);
    EXPECT_EQ(succeeded.load(), 4);
    AudioEngineImpl* impl = AudioEngine::getImpl();
    EXPECT_TRUE(AudioEngine::lazyInit());
    EXPECT_EQ(AudioEngine::getImpl(), impl);
}

TEST(AudioEngine, TheDirectorsPurgeEndsTheAudioEngine)
{
    Director* director = Director::getInstance();
    const int id = AudioEngine::play2d(audioFixture("long.ogg"), true);
    ASSERT_GE(id, 0);
    ASSERT_TRUE(runFramesUntil([&] { return stateOf(id) == AudioState::PLAYING; }, kPatience));

    // end followed by mainLoop runs the Director's purge, which also ends the audio engine and
    // forgets its ids.
    director->end();
    director->mainLoop();

    EXPECT_EQ(AudioEngine::getImpl(), nullptr);
    EXPECT_FALSE(isLive(id));
    // Sound comes back on the next use.
    Director::getInstance();
    EXPECT_GE(AudioEngine::play2d(audioFixture("tone440.ogg")), 0);
}

TEST(AudioEngine, EndingWhileAFileDecodesDropsItsStartSafely)
{
    Director::getInstance();
    ASSERT_TRUE(AudioEngine::lazyInit());
    int id = AudioEngine::INVALID_AUDIO_ID;
    {
        DecodersHeld held;
        id = AudioEngine::play2d(audioFixture("tone440.ogg"));
        ASSERT_GE(id, 0);
    }
    // Let the decode finish and post its start, then end before it runs.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Ends the engine before the posted start can run; the three frames then run the scheduler,
    // and the dropped start leaves neither a back end nor the id.
    AudioEngine::end();
    runFramesUntil([] { return false; }, 3);
    EXPECT_EQ(AudioEngine::getImpl(), nullptr);
    EXPECT_FALSE(isLive(id));
}

TEST(AudioEngine, ADirectorRestartEndsSoundAndTheNextPlayIsCollectedAgain)
{
    Director* director = Director::getInstance();
    const int id = AudioEngine::play2d(audioFixture("long.ogg"), true);
    ASSERT_GE(id, 0);
    director->restart();
    director->mainLoop();
    // The restart emptied the scheduler; the back end went with it rather
    // than wait for a tick that was no longer scheduled.
    EXPECT_EQ(AudioEngine::getImpl(), nullptr);
    EXPECT_FALSE(isLive(id));

    const int next = AudioEngine::play2d(audioFixture("tone440.ogg"));
    ASSERT_GE(next, 0);
    // The new back end schedules its tick again, and the sound is collected once it ends.
    EXPECT_TRUE(AudioEngine::getImpl()->isTickScheduled());
    EXPECT_TRUE(runFramesUntil([&] { return !isLive(next); }, kPatience));
    EXPECT_EQ(AudioEngine::getImpl()->getSourcesInUse(), 0);
}
