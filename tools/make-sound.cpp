// Makes an Ogg Vorbis sound from a text description, so that the sound's
// source is readable and reviewable. The description has one statement per
// line ('#' starts a comment); the sound is mono:
//   rate <hertz>                      samples per second (8000 to 48000), first
//   tone <hertz> <ms> <amplitude>     a sine tone, amplitude 0 to 1, with short
//                                     fades so that it does not click
//   silence <ms>
//
// The build runs it for the sounds of resources/sounds (see CMakeLists.txt).

#include "DescriptionReader.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The sum of every tone's and silence's milliseconds may not pass this, so a description longer
// than 60 s fails to read.
constexpr int kLongestMs = 60000;
constexpr float kQuality = 0.2f;
// Samples handed to the encoder per call of the loop in writeOgg.
constexpr int kBlock = 1024;

void appendTone(std::vector<float>& samples, int rate, double hertz, int ms, double amplitude)
{
    // The length is truncated to whole samples, e.g. 44100 Hz for 250 ms gives 11025 samples; the
    // fade is a quarter of that or 5 ms, whichever is less (220 samples here).
    const size_t count = static_cast<size_t>(rate) * static_cast<size_t>(ms) / 1000;
    const size_t fade = std::min<size_t>(count / 4, static_cast<size_t>(rate) / 200);
    for (size_t i = 0; i < count; ++i) {
        double gain = amplitude;
        // The first fade samples rise linearly from silence; the next check scales the last ones
        // down towards it, so both ramps can overlap only when the tone is very short.
        if (fade > 0 && i < fade)
            gain *= static_cast<double>(i) / static_cast<double>(fade);
        if (fade > 0 && count - i < fade)
            gain *= static_cast<double>(count - i) / static_cast<double>(fade);
        // The phase starts from zero for every tone, since i counts from the tone's own start; the
        // fades hide the jump between tones.
        const double phase = 2.0 * std::numbers::pi * hertz * static_cast<double>(i) / rate;
        samples.push_back(static_cast<float>(gain * std::sin(phase)));
    }
}

// The three header packets are flushed onto their own pages before any audio. The samples then go
// in blocks of kBlock, and each finished page is written as it fills, until the end-of-stream page
// or the empty final block.
bool writeOgg(const char* path, int rate, const std::vector<float>& samples)
{
    FILE* out = std::fopen(path, "wb");
    if (!out)
        return false;
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, 1, rate, kQuality) != 0) {
        vorbis_info_clear(&info);
        std::fclose(out);
        return false;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "ENCODER", "make-sound");
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    // A fixed serial number: the same description gives the same file.
    ogg_stream_init(&stream, 0x4b6f7276);

    ogg_packet header;
    ogg_packet headerComment;
    ogg_packet headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    ogg_page page;
    bool ok = true;
    // Once a write falls short, ok stays false and later pages are no longer written, so the
    // result reports the first failure.
    auto writePage = [&page, &ok, out] {
        const auto headerLength = static_cast<size_t>(page.header_len);
        const auto bodyLength = static_cast<size_t>(page.body_len);
        ok = ok && std::fwrite(page.header, 1, headerLength, out) == headerLength
            && std::fwrite(page.body, 1, bodyLength, out) == bodyLength;
    };
    // Flushing here puts the headers on pages of their own before the first audio packet.
    while (ogg_stream_flush(&stream, &page) != 0)
        writePage();

    size_t at = 0;
    bool ended = false;
    while (!ended) {
        const size_t count = std::min<size_t>(kBlock, samples.size() - at);
        // With no samples left, writing zero tells the encoder the input has ended, so it emits
        // its last packets and marks the final page as end of stream.
        if (count == 0) {
            vorbis_analysis_wrote(&dsp, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
            for (size_t i = 0; i < count; ++i)
                buffer[0][i] = samples[at + i];
            vorbis_analysis_wrote(&dsp, static_cast<int>(count));
            at += count;
        }
        // Each block the encoder has ready is analysed and passed through the bitrate manager, and
        // its packets go into the stream, which gives out pages only when full.
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) {
                    writePage();
                    if (ogg_page_eos(&page))
                        ended = true;
                }
            }
        }
        // After the end has been signalled, the loop stops even if no end-of-stream page came out.
        if (count == 0)
            ended = true;
    }

    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    // Closing is checked too, since buffered data is written out at close.
    return std::fclose(out) == 0 && ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s description.txt out.ogg\n", argv[0]);
        return 2;
    }
    int rate = 0;
    int totalMs = 0;
    std::vector<float> samples;
    const bool read = readDescription(argv[1], [&](const std::string& statement, std::istringstream& words) {
        bool ok = false;
        if (statement == "rate") {
            // A rate is accepted only before any samples exist, and tone and silence need it, so
            // it must come first and cannot change the sound halfway.
            ok = samples.empty() && (words >> rate) && rate >= 8000 && rate <= 48000;
        } else if (statement == "tone") {
            double hertz = 0.0;
            int ms = 0;
            double amplitude = 0.0;
            ok = rate > 0 && (words >> hertz >> ms >> amplitude) && hertz > 0.0 && ms > 0 && amplitude >= 0.0
                && amplitude <= 1.0 && (totalMs += ms) <= kLongestMs;
            if (ok)
                appendTone(samples, rate, hertz, ms, amplitude);
        } else if (statement == "silence") {
            int ms = 0;
            ok = rate > 0 && (words >> ms) && ms > 0 && (totalMs += ms) <= kLongestMs;
            if (ok)
                samples.resize(samples.size() + static_cast<size_t>(rate) * static_cast<size_t>(ms) / 1000, 0.0f);
        }
        return ok;
    });
    if (!read)
        return 1;
    // A description holding only a rate reads successfully but has nothing to encode.
    if (samples.empty()) {
        std::fprintf(stderr, "%s: no sound\n", argv[1]);
        return 1;
    }
    if (!writeOgg(argv[2], rate, samples)) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
