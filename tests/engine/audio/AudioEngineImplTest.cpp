/*
 * Checks the audio back end both through the AudioEngine front end and by calling it directly.
 * Each test gets a started back end from startedImpl, plays fixtures, and advances the main-thread
 * scheduler with runFramesUntil until an id plays or is gone. The checks compare what the front
 * end reports (isLive and the info's state) with the back end's own bookkeeping: sources in use,
 * whether a player still exists for an id, and whether its tick is scheduled. Streamed cases read
 * from a FifoFeeder pipe, which cannot seek, so the engine refills them on a thread; those tests
 * end the engine themselves.
 */
#include "engine/audio/AudioEngineImpl.h"

#include "engine/audio/AudioCache.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Director.h"
#include "tests/engine/audio/AudioTestSupport.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace engine;
using namespace engine::testing;
using engine::experimental::AudioEngine;
using engine::experimental::AudioEngineImpl;
using AudioState = AudioEngine::AudioState;

namespace {

// Liveness is tested first because getAudioInfo returns null for an id the engine no longer knows,
// so the short-circuit keeps the dereference away from a forgotten id.
bool isPlaying(int audioID)
{
    return isLive(audioID) && AudioEngine::getAudioInfo(audioID)->state == AudioState::PLAYING;
}

AudioEngineImpl* startedImpl()
{
    // Creates the Director first, as every test here does before touching the engine; lazyInit is
    // expected to succeed, and getImpl then returns the back end it built.
    Director::getInstance();
    EXPECT_TRUE(AudioEngine::lazyInit());
    return AudioEngine::getImpl();
}

} // namespace

// The name is in capitals, so reaching PLAYING shows the extension check ignores case.
TEST(AudioEngineImpl, AnUpperCaseOggExtensionIsDecodedAsOgg)
{
    startedImpl();
    const int id = AudioEngine::play2d(audioFixture("TONE440.OGG"));
    ASSERT_GE(id, 0);
    EXPECT_TRUE(runFramesUntil([&] { return isPlaying(id); }, kPatience));
}

TEST(AudioEngineImpl, ABrokenOggIsLoggedItsIdCollectedAndALaterPlayRetries)
{
    AudioEngineImpl* impl = startedImpl();
    LogLines log;
    const std::string path = audioFixture("broken.ogg");
    // The expected line carries the full path and stops at "Code: 0x", so countContaining's
    // substring match accepts whatever code follows.
    const std::string line = "Input does not appear to be an Ogg bitstream: " + path + ". Code: 0x";

    const int first = AudioEngine::play2d(path);
    ASSERT_GE(first, 0);
    // play2d returned a valid id, so the failure is only seen on a later frame, when the id is
    // forgotten.
    ASSERT_TRUE(runFramesUntil([&] { return !isLive(first); }, kPatience));
    // Exactly one line per read of the file, no source left taken and no player left for the id.
    EXPECT_EQ(log.countContaining(line), 1);
    EXPECT_EQ(impl->getSourcesInUse(), 0);
    EXPECT_FALSE(impl->hasPlayer(first));

    // The failed cache was dropped: the file is read again.
    const int second = AudioEngine::play2d(path);
    ASSERT_GE(second, 0);
    ASSERT_TRUE(runFramesUntil([&] { return !isLive(second); }, kPatience));
    // The count rising to two shows the second play read and decoded the file again instead of
    // reusing the cache.
    EXPECT_EQ(log.countContaining(line), 2);
    EXPECT_EQ(impl->getSourcesInUse(), 0);
}

TEST(AudioEngineImpl, APlayOfAFileWhoseLoadFailedFailsAtOnce)
{
    AudioEngineImpl* impl = startedImpl();
    LogLines log;
    const std::string path = audioFixture("broken.ogg");
    // A preload whose decode has failed on its thread; no frame has run.
    experimental::AudioCache* cache = impl->preload(path);
    ASSERT_NE(cache, nullptr);
    for (int wait = 0; wait < 5000 && !cache->isLoadFailed(); ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(cache->isLoadFailed());
    EXPECT_EQ(log.countContaining("Input does not appear"), 1);

    // With the cache already marked failed, play2d refuses synchronously and takes no source.
    EXPECT_EQ(AudioEngine::play2d(path), AudioEngine::INVALID_AUDIO_ID);
    EXPECT_EQ(impl->getSourcesInUse(), 0);

    // The failed cache was dropped: the next play reads the file again.
    const int retry = AudioEngine::play2d(path);
    // A valid id here shows the refused play dropped the failed cache.
    ASSERT_GE(retry, 0);
    ASSERT_TRUE(runFramesUntil([&] { return !isLive(retry); }, kPatience));
    EXPECT_EQ(log.countContaining("Input does not appear"), 2);
    EXPECT_EQ(impl->getSourcesInUse(), 0);
}

// Calls the back end's play2d directly, so the front end's own id limit plays no part and
// MAX_AUDIOINSTANCES plays take every source.
TEST(AudioEngineImpl, WhenEverySourceIsInUsePlayFailsWithoutAMessage)
{
    AudioEngineImpl* impl = startedImpl();
    const std::string path = audioFixture("long.ogg");
    for (int index = 0; index < AudioEngineImpl::MAX_AUDIOINSTANCES; ++index)
        ASSERT_GE(impl->play2d(path, false, 1.0f), 0) << index;
    // Collection starts only after the sources are full, so only the refused play's output can
    // appear, and there must be none.
    LogLines log;
    EXPECT_EQ(impl->play2d(path, false, 1.0f), AudioEngine::INVALID_AUDIO_ID);
    EXPECT_TRUE(log.lines().empty());
}

// A file decoded whole has no refill thread, so stop frees the id, the player and the source in
// the same call.
TEST(AudioEngineImpl, StoppingAWholeFileIdFreesItsSourceAtOnce)
{
    AudioEngineImpl* impl = startedImpl();
    const int id = AudioEngine::play2d(audioFixture("long.ogg"));
    ASSERT_TRUE(runFramesUntil([&] { return isPlaying(id); }, kPatience));
    AudioEngine::stop(id);
    EXPECT_FALSE(isLive(id));
    EXPECT_FALSE(impl->hasPlayer(id));
    EXPECT_EQ(impl->getSourcesInUse(), 0);
}

TEST(AudioEngineImpl, AStoppedStreamFreesItsSourceAfterItsRefillThreadEnded)
{
    AudioEngineImpl* impl = startedImpl();
    TempDir folder;
    // Reading through the pipe makes the file unseekable, so the engine streams it.
    FifoFeeder pipe(folder.path() + "stream.ogg", audioFixture("long.ogg"));
    const int id = AudioEngine::play2d(pipe.path());
    ASSERT_GE(id, 0);
    ASSERT_TRUE(runFramesUntil([&] { return isPlaying(id); }, kPatience));

    AudioEngine::stop(id);
    EXPECT_FALSE(isLive(id));
    // The refill thread may still touch the source: it stays taken until
    // the tick sees the thread has ended.
    EXPECT_EQ(impl->getSourcesInUse(), 1);
    EXPECT_TRUE(impl->hasPlayer(id));
    // The player goes once a later tick sees the refill thread has ended; only then is the source
    // given back.
    ASSERT_TRUE(runFramesUntil([&] { return !impl->hasPlayer(id); }, kPatience));
    EXPECT_EQ(impl->getSourcesInUse(), 0);
    // Ends the engine while the pipe and the folder still exist; their destructors run only after
    // this line.
    AudioEngine::end();
}

TEST(AudioEngineImpl, AStreamThatEndsByItselfFreesItsSourceAndItsId)
{
    AudioEngineImpl* impl = startedImpl();
    TempDir folder;
    FifoFeeder pipe(folder.path() + "stream.ogg", audioFixture("long.ogg"));
    const int id = AudioEngine::play2d(pipe.path());
    ASSERT_GE(id, 0);
    ASSERT_TRUE(runFramesUntil([&] { return isPlaying(id); }, kPatience));
    ASSERT_TRUE(runFramesUntil([&] { return !isLive(id) && !impl->hasPlayer(id); }, kPatience));
    EXPECT_EQ(impl->getSourcesInUse(), 0);
    // With nothing left to play, the tick has unscheduled itself.
    EXPECT_FALSE(impl->isTickScheduled());
    AudioEngine::end();
}

// Four pipes are reused for ten rounds, which makes forty streamed plays; a FifoFeeder serves
// every reader that opens it, so each round reads the whole file again.
TEST(AudioEngineImpl, FortyStreamedPlaysLeavePlayWorking)
{
    AudioEngineImpl* impl = startedImpl();
    TempDir folder;
    std::vector<std::unique_ptr<FifoFeeder>> pipes;
    for (int index = 0; index < 4; ++index) {
        pipes.push_back(std::make_unique<FifoFeeder>(folder.path() + "stream" + std::to_string(index) + ".ogg",
                                                     audioFixture("tone440.ogg")));
    }
    for (int round = 0; round < 10; ++round) {
        std::vector<int> ids;
        for (const auto& pipe : pipes) {
            ids.push_back(AudioEngine::play2d(pipe->path()));
            ASSERT_GE(ids.back(), 0) << "round " << round;
        }
        // Each round waits until every id is forgotten and every player removed, so no refill
        // thread is left when the next round opens the pipes again.
        ASSERT_TRUE(runFramesUntil(
            [&] {
                for (int id : ids) {
                    if (isLive(id) || impl->hasPlayer(id))
                        return false;
                }
                return true;
            },
            kPatience))
            << "round " << round;
        EXPECT_EQ(impl->getSourcesInUse(), 0);
    }
    // After the streamed rounds, a whole-file play must still reach PLAYING.
    const int after = AudioEngine::play2d(audioFixture("tone440.ogg"));
    ASSERT_GE(after, 0);
    EXPECT_TRUE(runFramesUntil([&] { return isPlaying(after); }, kPatience));
    AudioEngine::end();
}
