#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace engine::testing {

// Path of a committed sound fixture.
std::string audioFixture(const std::string& name);

// The file OpenAL Soft's wave writer fills while the device is open. Every
// test of this program plays through that device: it runs in real time like
// the null device, needs no sound card, and keeps what was mixed (32-bit
// float, so silence is exactly zero).
std::string mixedOutputPath();

// Generous bound in frames for waits that are not what a test measures
// (decoding under the sanitizers, a loaded machine).
constexpr int kPatience = 600;

// Whether the engine still knows the id.
bool isLive(int audioID);

// Runs frames on the main thread (scheduler update of 1/60 s, then a real
// 1/60 s pause) until the condition holds; false after maxFrames.
bool runFramesUntil(const std::function<bool()>& condition, int maxFrames);

// Collects log lines while alive.
class LogLines {
public:
    LogLines();
    ~LogLines();
    LogLines(const LogLines&) = delete;
    LogLines& operator=(const LogLines&) = delete;

    std::vector<std::string> lines() const;
    int countContaining(const std::string& text) const;

private:
    int _sink;
};

// What the wave writer produced: the first channel as floats.
struct MixedSound {
    int sampleRate = 0;
    std::vector<float> samples;
};
// Reads the wave writer's file (after the device was closed); empty on failure.
MixedSound readMixedOutput(const std::string& path);
// From the first to the last sample louder than the threshold, in seconds.
double soundingSeconds(const MixedSound& sound, float threshold = 1e-3f);
// The strongest frequency between 100 and 2000 Hz over the sounding span, in Hz.
double dominantFrequency(const MixedSound& sound, float threshold = 1e-3f);

// A named pipe that serves a file's bytes to every reader that opens it.
// Sounds read from it cannot seek, so the engine streams them.
class FifoFeeder {
public:
    FifoFeeder(const std::string& fifoPath, const std::string& sourceFile);
    ~FifoFeeder();
    FifoFeeder(const FifoFeeder&) = delete;
    FifoFeeder& operator=(const FifoFeeder&) = delete;

    const std::string& path() const { return _path; }

private:
    std::string _path;
    std::string _bytes;
    std::atomic<bool> _stop{false};
    std::thread _thread;
};

} // namespace engine::testing
