// Ogg Vorbis and MP3 sounds (an input starting "OggS" is Ogg, anything else
// MP3): loaded by the audio cache as the decoding thread does, whole or
// into stream buffers, then read again from where a stream's refill
// continues and from the start, as a looping stream does.

#include "tests/fuzz/FuzzEngine.h"

#include "engine/audio/AudioCache.h"
#include "engine/audio/AudioDecoder.h"

#include <AL/alc.h>
#include <mpg123.h>

#include <cstdlib>
#include <cstring>
#include <vector>

using namespace engine;
using engine::experimental::AudioCache;
using engine::experimental::AudioDecoder;

namespace {

// A later read of a long sound only repeats what the first ones did.
constexpr size_t kMaxRereadBytes = 1 << 20;

ALCdevice* s_device = nullptr;
ALCcontext* s_context = nullptr;

void closeSilentDevice()
{
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(s_context);
    alcCloseDevice(s_device);
}

// OpenAL Soft's null output: buffers are made, nothing is heard.
bool openSilentDevice()
{
    setenv("ALSOFT_DRIVERS", "null", 1);
    mpg123_init();
    s_device = alcOpenDevice(nullptr);
    if (!s_device)
        return false;
    s_context = alcCreateContext(s_device, nullptr);
    if (!s_context || !alcMakeContextCurrent(s_context))
        return false;
    std::atexit(closeSilentDevice);
    return true;
}

void reread(const AudioCache& cache)
{
    AudioDecoder decoder;
    if (!decoder.open(cache._fileFormat, cache._fopenPath, cache._fileFullPath))
        return;
    std::vector<char> chunk(4096);
    size_t total = 0;
    if (decoder.seek(cache._queuedFrames)) {
        for (long got = 1; got > 0 && total < kMaxRereadBytes; total += static_cast<size_t>(got))
            got = decoder.readFully(chunk.data(), chunk.size());
    }
    if (decoder.seek(0))
        decoder.readFully(chunk.data(), chunk.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::startEngine();
    static const bool audio = openSilentDevice();
    if (!audio)
        std::abort();
    const bool ogg = size >= 4 && std::memcmp(data, "OggS", 4) == 0;
    AudioCache cache;
    cache._fileFullPath = fuzz::writeScratchFile(ogg ? "in.ogg" : "in.mp3", data, size);
    cache._fopenPath = cache._fileFullPath;
    cache._fileFormat = ogg ? AudioCache::FileFormat::OGG : AudioCache::FileFormat::MP3;
    cache.readDataTask();
    if (cache.isReady())
        reread(cache);
    return 0;
}
