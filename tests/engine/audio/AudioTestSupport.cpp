/*
 * Support for the audio tests. A global gtest environment writes an OpenAL Soft configuration that
 * selects the wave driver, so each device mixes into a float32 stereo file, and it ignores
 * SIGPIPE. Around it are helpers that run scheduler frames, tell whether an id is live, collect
 * log lines through a log sink, and read back the mixed file's first channel to measure how long
 * it sounds and at which frequency. FifoFeeder runs a thread that serves a file's bytes through a
 * named pipe.
 */
#include "tests/engine/audio/AudioTestSupport.h"

#include "engine/audio/AudioEngine.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "tests/support/ReadFile.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

namespace engine::testing {

namespace {

std::mutex s_linesMutex;
// Shared between LogLines and its captureless sink; it is null while no LogLines is alive, and the
// sink then drops lines.
std::vector<std::string>* s_lines = nullptr;

// Sets up OpenAL Soft's device before any test opens it: the library reads
// its configuration once per process.
class AudioDeviceEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // The folder holding the configuration and the mixed output lives until TearDown.
        _folder = std::make_unique<TempDir>();
        _output = _folder->path() + "mixed.wav";
        const std::string config = "[general]\n"
                                   "drivers=wave\n"
                                   "frequency=44100\n"
                                   "channels=stereo\n"
                                   "sample-type=float32\n"
                                   "dither=false\n"
                                   "[wave]\n"
                                   "file=" + _output + "\n";
        const std::string configPath = _folder->write("alsoft.conf", config);
        // The variable is overwritten so that this file is used, and ALSOFT_DRIVERS is removed so
        // it cannot take precedence over drivers=wave.
        setenv("ALSOFT_CONF", configPath.c_str(), 1);
        unsetenv("ALSOFT_DRIVERS");
        // A reader that leaves a pipe early must not end the test program.
        std::signal(SIGPIPE, SIG_IGN);
    }
    void TearDown() override { _folder.reset(); }

    std::string output() const { return _output; }

private:
    std::unique_ptr<TempDir> _folder;
    std::string _output;
};

// The environment is registered during static initialisation and gtest deletes it; the pointer is
// kept only so that output() can be read.
AudioDeviceEnvironment* const s_environment =
    static_cast<AudioDeviceEnvironment*>(::testing::AddGlobalTestEnvironment(new AudioDeviceEnvironment));

// Copies four bytes in host byte order; the caller keeps at + 4 within bytes.
uint32_t readU32(const std::string& bytes, size_t at)
{
    uint32_t value = 0;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

uint16_t readU16(const std::string& bytes, size_t at)
{
    uint16_t value = 0;
    std::memcpy(&value, bytes.data() + at, 2);
    return value;
}

// Sets first and last to the first and last index whose magnitude exceeds threshold, and leaves
// them untouched when none does. For {0, 0.5, 0, -0.2, 0} with threshold 0.1, first is 1 and last
// is 3.
bool soundingSpan(const MixedSound& sound, float threshold, size_t* first, size_t* last)
{
    bool found = false;
    for (size_t index = 0; index < sound.samples.size(); ++index) {
        if (std::fabs(sound.samples[index]) > threshold) {
            if (!found)
                *first = index;
            *last = index;
            found = true;
        }
    }
    return found;
}

} // namespace

std::string audioFixture(const std::string& name)
{
    // The fixtures folder macro is prefixed as it is, so it must end with a path separator.
    return std::string(KORVANT_AUDIO_FIXTURES) + name;
}

std::string mixedOutputPath()
{
    return s_environment->output();
}

// The condition is checked before each frame, so one that already holds costs no frame; after
// maxFrames it is checked once more, and a maxFrames of zero only checks it.
bool runFramesUntil(const std::function<bool()>& condition, int maxFrames)
{
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    for (int frame = 0; frame < maxFrames; ++frame) {
        if (condition())
            return true;
        scheduler->update(1.0f / 60.0f);
        // A real pause follows each update, so decoder and refill threads get wall time between
        // frames.
        std::this_thread::sleep_for(std::chrono::microseconds(16667));
    }
    return condition();
}

bool isLive(int audioID)
{
    return experimental::AudioEngine::getAudioInfo(audioID) != nullptr;
}

LogLines::LogLines()
{
    {
        std::lock_guard<std::mutex> lock(s_linesMutex);
        // The buffer exists before the sink is added, so the first line already has somewhere to
        // go.
        s_lines = new std::vector<std::string>;
    }
    _sink = addLogSink([](const std::string& line) {
        std::lock_guard<std::mutex> lock(s_linesMutex);
        if (s_lines)
            s_lines->push_back(line);
    });
}

LogLines::~LogLines()
{
    // The sink is removed first, and the buffer is then deleted under the lock that the sink also
    // takes.
    removeLogSink(_sink);
    std::lock_guard<std::mutex> lock(s_linesMutex);
    delete s_lines;
    s_lines = nullptr;
}

std::vector<std::string> LogLines::lines() const
{
    std::lock_guard<std::mutex> lock(s_linesMutex);
    // Returns a copy taken under the lock, so callers can iterate without holding the mutex.
    return s_lines ? *s_lines : std::vector<std::string>{};
}

int LogLines::countContaining(const std::string& text) const
{
    int count = 0;
    for (const std::string& line : lines())
        count += line.find(text) != std::string::npos ? 1 : 0;
    return count;
}

MixedSound readMixedOutput(const std::string& path)
{
    MixedSound sound;
    const std::string bytes = readFile(path);
    // Walks the chunks after the 12-byte header: fmt gives channels at offset 2, the rate at 4 and
    // the bits at 14, and data is read only after a 32-bit fmt. Chunks are padded to an even size,
    // so a 5-byte chunk whose body starts at 20 is followed by the next header at 26.
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
        return sound;
    int channels = 0;
    int bits = 0;
    size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const std::string id = bytes.substr(at, 4);
        size_t size = readU32(bytes, at + 4);
        const size_t body = at + 8;
        if (id == "fmt " && body + 16 <= bytes.size()) {
            channels = readU16(bytes, body + 2);
            sound.sampleRate = static_cast<int>(readU32(bytes, body + 4));
            bits = readU16(bytes, body + 14);
        } else if (id == "data") {
            // The data size is clamped to the bytes actually present; at + 8 being within bytes
            // keeps the subtraction from wrapping.
            size = std::min(size, bytes.size() - body);
            if (channels <= 0 || bits != 32)
                return {};
            const size_t frameBytes = static_cast<size_t>(channels) * 4;
            // Takes the first float of each frame: in stereo a frame is 8 bytes, so 800 bytes of
            // data give 100 samples.
            for (size_t frame = 0; frame + 1 <= size / frameBytes; ++frame) {
                float sample = 0.0f;
                std::memcpy(&sample, bytes.data() + body + frame * frameBytes, 4);
                sound.samples.push_back(sample);
            }
            return sound;
        }
        at = body + size + (size & 1);
    }
    // Without a data chunk the result is empty.
    return {};
}

double soundingSeconds(const MixedSound& sound, float threshold)
{
    size_t first = 0;
    size_t last = 0;
    if (sound.sampleRate <= 0 || !soundingSpan(sound, threshold, &first, &last))
        return 0.0;
    // Counts both ends: a first of 100 and a last of 44199 at 44100 Hz give exactly 1.0 s.
    return static_cast<double>(last - first + 1) / sound.sampleRate;
}

double dominantFrequency(const MixedSound& sound, float threshold)
{
    size_t first = 0;
    size_t last = 0;
    if (sound.sampleRate <= 0 || !soundingSpan(sound, threshold, &first, &last))
        return 0.0;
    // Goertzel power at each whole frequency.
    double best = 0.0;
    double bestPower = -1.0;
    // For each whole frequency from 100 to 2000 Hz, the recurrence s = x + c·s1 − s2 runs over the
    // span with c = 2cos(2πf/rate), and the power is s1² + s2² − c·s1·s2. Because of the strict
    // comparison, a tie keeps the lower frequency.
    for (int frequency = 100; frequency <= 2000; ++frequency) {
        const double coefficient = 2.0 * std::cos(2.0 * M_PI * frequency / sound.sampleRate);
        double previous = 0.0;
        double beforePrevious = 0.0;
        for (size_t index = first; index <= last; ++index) {
            const double current = sound.samples[index] + coefficient * previous - beforePrevious;
            beforePrevious = previous;
            previous = current;
        }
        const double power = previous * previous + beforePrevious * beforePrevious
            - coefficient * previous * beforePrevious;
        if (power > bestPower) {
            bestPower = power;
            best = frequency;
        }
    }
    return best;
}

FifoFeeder::FifoFeeder(const std::string& fifoPath, const std::string& sourceFile)
    : _path(fifoPath)
    , _bytes(readFile(sourceFile))
{
    // A failing mkfifo is reported as a test failure, but the constructor goes on.
    if (mkfifo(_path.c_str(), 0600) != 0)
        ADD_FAILURE() << "mkfifo " << _path;
    _thread = std::thread([this] {
        while (!_stop) {
            // Blocks until a reader opens the pipe.
            const int fd = open(_path.c_str(), O_WRONLY);
            if (fd < 0)
                return;
            size_t written = 0;
            while (!_stop && written < _bytes.size()) {
                const ssize_t result = write(fd, _bytes.data() + written, _bytes.size() - written);
                if (result <= 0)
                    break; // the reader went away early
                written += static_cast<size_t>(result);
            }
            close(fd);
            // Serve the next reader only after this one has gone: a writer
            // that connects while it still reads would lengthen its stream.
            while (!_stop) {
                // A non-blocking open for writing fails while no reader holds the pipe; while it
                // succeeds the previous reader is still there, so the loop sleeps 1 ms and probes
                // again.
                const int probe = open(_path.c_str(), O_WRONLY | O_NONBLOCK);
                if (probe < 0)
                    break;
                close(probe);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
    });
}

FifoFeeder::~FifoFeeder()
{
    // _stop is set first; the non-blocking read open then lets a writer blocked in open return,
    // see _stop and leave. The read end stays open until join, and unlink removes the pipe's name.
    _stop = true;
    // Lets a writer that waits for a reader go.
    const int fd = open(_path.c_str(), O_RDONLY | O_NONBLOCK);
    _thread.join();
    if (fd >= 0)
        close(fd);
    unlink(_path.c_str());
}

} // namespace engine::testing
