/*
 * Tests AudioCache through the audio engine: decoded PCM format and size, streaming from a FIFO
 * that cannot seek, failed loads, and the sound the device actually mixed. loadedCache creates the
 * director, initialises the engine and preloads a path, then polls until the cache is ready or has
 * failed; tests then read its fields directly. playAlone plays the file between two calls to
 * AudioEngine::end, so the mixed-output file holds only that sound, and the analysis helpers
 * measure its pitch and length. Several tests call end after loading, so the next load starts with
 * a fresh engine.
 */
#include "engine/audio/AudioCache.h"

#include "engine/audio/AudioEngine.h"
#include "engine/audio/AudioEngineImpl.h"
#include "engine/base/Director.h"
#include "tests/engine/audio/AudioTestSupport.h"
#include "tests/support/AllocationWatch.h"
#include "tests/support/OggFile.h"
#include "tests/support/ReadFile.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

using namespace engine;
using namespace engine::testing;
using engine::experimental::AudioCache;
using engine::experimental::AudioEngine;
using engine::experimental::AudioEngineImpl;

namespace {

AudioCache* loadedCache(const std::string& path)
{
    Director::getInstance();
    // Returns null when the engine cannot start, so callers assert on the pointer.
    if (!AudioEngine::lazyInit())
        return nullptr;
    AudioCache* cache = AudioEngine::getImpl()->preload(path);
    // Polls at most 10000 times with 1 ms sleeps, about ten seconds; a cache still loading after
    // that is returned as it is, and callers check isReady or isLoadFailed.
    for (int wait = 0; cache && wait < 10000 && !cache->isReady() && !cache->isLoadFailed(); ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return cache;
}

// Plays the file alone on a freshly opened device and reads back what the
// device mixed.
MixedSound playAlone(const std::string& path)
{
    // Ending first means the device opens fresh, with no earlier sound in its output.
    AudioEngine::end();
    Director::getInstance();
    const int id = AudioEngine::play2d(path);
    EXPECT_GE(id, 0) << path;
    if (id < 0)
        return {};
    // Playback is over once its info is gone for the id.
    EXPECT_TRUE(runFramesUntil([&] { return AudioEngine::getAudioInfo(id) == nullptr; }, kPatience)) << path;
    // Closing the device completes the file.
    AudioEngine::end();
    return readMixedOutput(mixedOutputPath());
}

} // namespace

TEST(AudioCache, A440HzSoundComesOutAt440HzForItsLength)
{
    struct Case {
        const char* file;
        double seconds;
    };
    // The tones are 0.3 s long and long.ogg is 1.5 s; all three must come out at 440 Hz within 5
    // Hz and last their length within 10 ms.
    const Case cases[] = {{"tone440.ogg", 0.3}, {"tone440.mp3", 0.3}, {"long.ogg", 1.5}};
    for (const Case& item : cases) {
        const MixedSound sound = playAlone(audioFixture(item.file));
        ASSERT_FALSE(sound.samples.empty()) << item.file;
        EXPECT_NEAR(dominantFrequency(sound), 440.0, 5.0) << item.file;
        EXPECT_NEAR(soundingSeconds(sound), item.seconds, 0.01) << item.file;
    }
}

TEST(AudioCache, AStreamedSoundComesOutWholeAndInOrder)
{
    TempDir folder;
    FifoFeeder pipe(folder.path() + "stream.ogg", audioFixture("long.ogg"));
    const MixedSound sound = playAlone(pipe.path());
    ASSERT_FALSE(sound.samples.empty());
    EXPECT_NEAR(dominantFrequency(sound), 440.0, 5.0);
    // Neither a replay of the buffered start nor a gap.
    EXPECT_NEAR(soundingSeconds(sound), 1.5, 0.01);
}

TEST(AudioCache, DecodedFormatsFollowTheChannels)
{
    struct Case {
        const char* file;
        ALenum format;
        int bytesPerFrame;
        size_t bytes;
    };
    // 13230 frames is 0.3 s at 44100 Hz; the byte count is frames times bytes per frame, 2 for
    // mono 16-bit and 4 for stereo. The upper-case name must decode the same as the lower-case
    // one.
    const Case cases[] = {
        {"tone440.ogg", AL_FORMAT_MONO16, 2, 13230 * 2},
        {"TONE440.OGG", AL_FORMAT_MONO16, 2, 13230 * 2},
        {"stereo.ogg", AL_FORMAT_STEREO16, 4, 13230 * 4},
        {"tone440.mp3", AL_FORMAT_MONO16, 2, 13230 * 2},
    };
    for (const Case& item : cases) {
        AudioCache* cache = loadedCache(audioFixture(item.file));
        ASSERT_NE(cache, nullptr) << item.file;
        ASSERT_TRUE(cache->isReady()) << item.file;
        EXPECT_FALSE(cache->isStreaming()) << item.file;
        EXPECT_EQ(cache->_alBufferFormat, item.format) << item.file;
        EXPECT_EQ(cache->_bytesPerFrame, item.bytesPerFrame) << item.file;
        EXPECT_EQ(cache->_sampleRate, 44100) << item.file;
        EXPECT_EQ(cache->_pcmDataSize, item.bytes) << item.file;
    }
}

TEST(AudioCache, ASourceThatCannotSeekIsStreamedFromFiveBuffers)
{
    TempDir folder;
    FifoFeeder pipe(folder.path() + "stream.ogg", audioFixture("long.ogg"));
    // The FIFO cannot seek, so the cache streams instead of decoding everything up front.
    AudioCache* cache = loadedCache(pipe.path());
    ASSERT_NE(cache, nullptr);
    ASSERT_TRUE(cache->isReady());
    EXPECT_TRUE(cache->isStreaming());
    EXPECT_EQ(cache->_pcmDataSize, 0u);
    // 4410 frames is 0.1 s at 44100 Hz, and 8820 bytes at 2 bytes per mono frame.
    EXPECT_EQ(cache->_queBufferFrames, 4410);
    for (int index = 0; index < AudioCache::QUEUEBUFFER_NUM; ++index)
        EXPECT_EQ(cache->_queBufferSize[index], 4410 * 2) << index;
    // At load, all five buffers of 4410 frames are already queued.
    EXPECT_EQ(cache->_queuedFrames, 5 * 4410);
    AudioEngine::end();
}

TEST(AudioCache, ABrokenFileEndsItsLoadWithoutABuffer)
{
    AudioCache* cache = loadedCache(audioFixture("broken.ogg"));
    ASSERT_NE(cache, nullptr);
    EXPECT_TRUE(cache->isLoadFailed());
    EXPECT_FALSE(cache->isReady());
}

TEST(AudioCache, ALengthTheHeaderAnnouncesIsNotReservedBeforeTheDataComes)
{
    // 1,073,741,822 frames announced (2 GiB of samples) by a 4 KB file.
    TempDir folder;
    // 1073741822 frames at 2 bytes each is about 2 GiB, while the file still holds only its 0.3 s
    // of audio.
    const std::string claim = oggWithLastGranule(readFile(audioFixture("tone440.ogg")), 1073741822);
    ASSERT_FALSE(claim.empty());
    const std::string path = folder.write("claims-long.ogg", claim);

    AllocationWatch watch;
    AudioCache* cache = loadedCache(path);
    ASSERT_NE(cache, nullptr);
    ASSERT_TRUE(cache->isReady());
    EXPECT_FALSE(cache->isStreaming());
    // What was decoded is what plays: the 0.3 s of the file, no longer cut
    // to the length its last page announced before.
    EXPECT_GE(cache->_pcmDataSize, 13230u * 2);
    // Between 13230 and 14000 frames at 2 bytes each.
    EXPECT_LT(cache->_pcmDataSize, 14000u * 2);
    // No allocation during the load may be larger than the watch's limit for small inputs.
    EXPECT_TRUE(watch.withinSmallInputLimit()) << "asked for " << watch.largest() << " bytes";
    AudioEngine::end();
}

TEST(AudioCache, ChannelsAndRatesOpenALCannotPlayFailTheLoadWithALogLine)
{
    const std::string tone = readFile(audioFixture("tone440.ogg"));
    struct Case {
        const char* name;
        uint8_t channels;
        uint32_t rate;
        bool streamed;
    };
    // The rate 2147483647 is the largest 32-bit signed value; the streamed cases go through the
    // FIFO path.
    const Case cases[] = {
        {"six channels at the largest rate", 6, 2147483647, false},
        {"six channels at the largest rate, streamed", 6, 2147483647, true},
        {"mono at the largest rate, streamed", 1, 2147483647, true},
        {"three channels", 3, 44100, false},
        {"a rate below the mixer's", 1, 999, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir folder;
        const std::string damaged = oggWithFormat(tone, c.channels, c.rate);
        ASSERT_FALSE(damaged.empty());
        const std::string file = folder.write("damaged.ogg", damaged);
        std::unique_ptr<FifoFeeder> pipe;
        if (c.streamed)
            pipe = std::make_unique<FifoFeeder>(folder.path() + "stream.ogg", file);

        // Both are created just before the load, so they see only this load.
        LogLines log;
        AllocationWatch watch;
        AudioCache* cache = loadedCache(c.streamed ? pipe->path() : file);
        ASSERT_NE(cache, nullptr);
        EXPECT_TRUE(cache->isLoadFailed());
        // Exactly one line reports the format for each failed load.
        EXPECT_EQ(log.countContaining("Unsupported audio format"), 1);
        EXPECT_TRUE(watch.withinSmallInputLimit()) << "asked for " << watch.largest() << " bytes";
        AudioEngine::end();
    }
}
