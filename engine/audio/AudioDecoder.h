#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct mpg123_handle_struct;

namespace engine::experimental {

// One open Ogg Vorbis or MP3 file decoding to signed 16-bit little-endian
// samples. Shared by the cache's decoding job and a stream's refill thread;
// each opens its own. Opening failures are logged with the texts the audio
// engine has always used.
class AudioDecoder {
public:
    // What the engine hands to OpenAL: 16-bit mono or stereo at a rate its
    // mixer resamples from. Other files are refused when opened.
    static constexpr int kMaxChannels = 2;
    static constexpr long kMinSampleRate = 1000;
    static constexpr long kMaxSampleRate = 384000;

    enum class Format {
        UNKNOWN = 0,
        OGG = 1,
        MP3 = 2,
    };

    AudioDecoder() = default;
    ~AudioDecoder();

    AudioDecoder(const AudioDecoder&) = delete;
    AudioDecoder& operator=(const AudioDecoder&) = delete;

    // Opens and describes the file. fullPath names it in the log lines.
    // False, with a log line, for channels or rates the engine cannot play.
    bool open(Format format, const std::string& fopenPath, const std::string& fullPath);
    void close();

    int getChannels() const { return _channels; }
    int getSampleRate() const { return _sampleRate; }
    int getBytesPerFrame() const { return _channels * 2; }
    // Frames in the whole file; negative when the decoder cannot tell (an
    // unseekable source), which means the file must be streamed.
    int64_t getTotalFrames() const { return _totalFrames; }

    // Up to size bytes: the count read, 0 at the end, negative on an error.
    // An Ogg read may return less than asked before the end.
    long read(char* buffer, size_t size);
    // Reads until the buffer is full, the file ends or an error comes;
    // returns the bytes read, or negative when an error came before any byte.
    long readFully(char* buffer, size_t size);
    // Positions the next read at the frame. On a source that cannot seek,
    // skips forward by reading instead; false when the frame is not reached.
    bool seek(int64_t frame);

private:
    bool openOgg(const std::string& fopenPath, const std::string& fullPath);
    bool openMp3(const std::string& fopenPath);

    Format _format = Format::UNKNOWN;
    void* _vorbisFile = nullptr; // OggVorbis_File, kept out of the header
    mpg123_handle_struct* _mpg123 = nullptr;
    int _channels = 0;
    int _sampleRate = 0;
    int64_t _totalFrames = -1;
    int64_t _position = 0; // frames read since open or the last seek
};

} // namespace engine::experimental
