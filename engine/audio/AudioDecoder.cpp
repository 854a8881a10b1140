/*
 * Opens an Ogg Vorbis or MP3 file through the Vorbis or mpg123 library and turns either into the
 * same stream of 16-bit samples. open checks the header before any buffer is sized from it, read
 * and readFully pull samples while counting frames, and seek places the next read. Only one of the
 * two handles is set at a time, and which one is set decides every later call.
 */
#include "engine/audio/AudioDecoder.h"

#include "engine/base/Log.h"

#include <mpg123.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <vector>

namespace engine::experimental {

namespace {

// Size of the scratch buffer that seek reads into when it skips forward on a source that cannot
// seek.
constexpr size_t kSkipChunkBytes = 4096;

OggVorbis_File* vorbis(void* file)
{
    return static_cast<OggVorbis_File*>(file);
}

// A header alone sizes the buffers; it must describe something OpenAL can
// play before any of them is allocated.
bool isPlayable(int channels, long sampleRate, const std::string& fullPath)
{
    if (channels >= 1 && channels <= AudioDecoder::kMaxChannels && sampleRate >= AudioDecoder::kMinSampleRate
        && sampleRate <= AudioDecoder::kMaxSampleRate)
        return true;
    log("Unsupported audio format: %d channels at %ld Hz: %s\n", channels, sampleRate, fullPath.c_str());
    return false;
}

} // namespace

AudioDecoder::~AudioDecoder()
{
    close();
}

bool AudioDecoder::open(Format format, const std::string& fopenPath, const std::string& fullPath)
{
    // Reopening first releases any file the decoder already holds and resets its description.
    close();
    _format = format;
    _position = 0;
    bool opened = false;
    if (format == Format::OGG)
        opened = openOgg(fopenPath, fullPath);
    else if (format == Format::MP3)
        opened = openMp3(fopenPath);
    // A file the library opened but the engine cannot play is closed again, so a failed open
    // always leaves no handle behind; six channels, or a rate clamped to 0, end here.
    if (opened && !isPlayable(_channels, _sampleRate, fullPath)) {
        close();
        return false;
    }
    return opened;
}

bool AudioDecoder::openOgg(const std::string& fopenPath, const std::string& fullPath)
{
    auto* file = new OggVorbis_File{};
    const int result = ov_fopen(fopenPath.c_str(), file);
    if (result != 0) {
        // ov_fopen has closed the file and cleared the state itself.
        delete file;
        log("Input does not appear to be an Ogg bitstream: %s. Code: 0x%x\n", fullPath.c_str(),
            static_cast<unsigned>(result));
        return false;
    }
    // Stored before the header is checked, so the close() below also clears and frees the Vorbis
    // state.
    _vorbisFile = file;
    const vorbis_info* info = ov_info(file, -1);
    if (!info || info->channels < 1) {
        log("Input does not appear to be an Ogg bitstream: %s. Code: 0x%x\n", fullPath.c_str(),
            static_cast<unsigned>(OV_EBADHEADER));
        close();
        return false;
    }
    _channels = info->channels;
    // Clamped to 0..INT_MAX; a rate out of range then fails the isPlayable check in open.
    _sampleRate = static_cast<int>(std::clamp<long>(info->rate, 0, INT_MAX));
    // OV_EINVAL (negative) when the source cannot seek: the length is unknown.
    _totalFrames = ov_pcm_total(file, -1);
    return true;
}

bool AudioDecoder::openMp3(const std::string& fopenPath)
{
    int error = MPG123_OK;
    _mpg123 = mpg123_new(nullptr, &error);
    if (!_mpg123) {
        log("Basic setup goes wrong: %s", mpg123_plain_strerror(error));
        return false;
    }
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    if (mpg123_open(_mpg123, fopenPath.c_str()) != MPG123_OK
        || mpg123_getformat(_mpg123, &rate, &channels, &encoding) != MPG123_OK) {
        log("Trouble with mpg123: %s\n", mpg123_strerror(_mpg123));
        close();
        return false;
    }
    // Always 16-bit signed output: the buffers are declared to OpenAL as
    // 16-bit, and float samples read as 16-bit would be noise.
    mpg123_format_none(_mpg123);
    // Restricts output to the file's own rate and channels in signed 16-bit, so read never has to
    // convert samples.
    if (mpg123_format(_mpg123, rate, channels, MPG123_ENC_SIGNED_16) != MPG123_OK || channels < 1) {
        log("Bad encoding: 0x%x!\n", static_cast<unsigned>(encoding));
        close();
        return false;
    }
    _channels = channels;
    _sampleRate = static_cast<int>(std::clamp<long>(rate, 0, INT_MAX));
    // Without a scan (an unseekable source) the length may stay unknown.
    mpg123_scan(_mpg123);
    // Negative when mpg123 cannot tell the length, which the cache takes as a reason to stream.
    _totalFrames = mpg123_length(_mpg123);
    return true;
}

void AudioDecoder::close()
{
    if (_vorbisFile) {
        ov_clear(vorbis(_vorbisFile));
        delete vorbis(_vorbisFile);
        _vorbisFile = nullptr;
    }
    if (_mpg123) {
        mpg123_close(_mpg123);
        mpg123_delete(_mpg123);
        _mpg123 = nullptr;
    }
    _channels = 0;
    _sampleRate = 0;
    // -1 is the unknown length, so a closed decoder never looks like a whole-file source.
    _totalFrames = -1;
}

long AudioDecoder::read(char* buffer, size_t size)
{
    long got = -1;
    if (_vorbisFile) {
        int bitstream = 0;
        // ov_read takes an int, so a larger request is cut to INT_MAX bytes and returns less.
        const int request = static_cast<int>(std::min<size_t>(size, 0x7fffffff));
        // Little-endian, 16-bit, signed. A gap in the data is no error.
        do
            got = ov_read(vorbis(_vorbisFile), buffer, request, 0, 2, 1, &bitstream);
        while (got == OV_HOLE);
    } else if (_mpg123) {
        size_t done = 0;
        int result = mpg123_read(_mpg123, reinterpret_cast<unsigned char*>(buffer), size, &done);
        // The output format was set after the first look at the stream.
        while (result == MPG123_NEW_FORMAT && done == 0)
            result = mpg123_read(_mpg123, reinterpret_cast<unsigned char*>(buffer), size, &done);
        // Bytes decoded count even when mpg123 also reports the end or a new format, so none are
        // lost.
        if (done > 0) {
            got = static_cast<long>(done);
        } else if (result == MPG123_DONE || result == MPG123_OK || result == MPG123_NEW_FORMAT) {
            // The end of the stream, or a read that produced nothing yet, both count as 0 bytes
            // rather than an error.
            got = 0;
        } else {
            log("Trouble with mpg123: %s\n", mpg123_strerror(_mpg123));
            got = -1;
        }
    }
    // Whole frames only: 4096 bytes of stereo (4 bytes per frame) advance the position by 1024.
    if (got > 0 && _channels > 0)
        _position += got / getBytesPerFrame();
    return got;
}

long AudioDecoder::readFully(char* buffer, size_t size)
{
    size_t filled = 0;
    while (filled < size) {
        const long got = read(buffer + filled, size - filled);
        // An error after some data returns those bytes, so the caller keeps them and the error
        // surfaces on the next call.
        if (got < 0)
            return filled > 0 ? static_cast<long>(filled) : got;
        if (got == 0)
            break;
        filled += static_cast<size_t>(got);
    }
    return static_cast<long>(filled);
}

bool AudioDecoder::seek(int64_t frame)
{
    bool seeked = false;
    if (_vorbisFile)
        seeked = ov_pcm_seek(vorbis(_vorbisFile), frame) == 0;
    else if (_mpg123)
        seeked = mpg123_seek(_mpg123, static_cast<off_t>(frame), SEEK_SET) >= 0;
    if (seeked) {
        _position = frame;
        return true;
    }
    // A pipe or other unseekable source: only forward, by reading.
    if (frame < _position || _channels <= 0)
        return false;
    // Each pass reads at most one scratch buffer; from frame 0 to 10000 in stereo that is nine
    // reads of 1024 frames and a last one of 784 frames (3136 bytes).
    std::vector<char> scratch(kSkipChunkBytes);
    while (_position < frame) {
        const int64_t framesLeft = frame - _position;
        const size_t bytes = static_cast<size_t>(
            std::min<int64_t>(framesLeft * getBytesPerFrame(), static_cast<int64_t>(scratch.size())));
        // read advances _position, which ends the loop; a stream that ends or fails before the
        // frame returns false.
        if (read(scratch.data(), bytes) <= 0)
            return false;
    }
    return true;
}

} // namespace engine::experimental
