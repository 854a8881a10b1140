/*
 * Rewrites Ogg Vorbis test data at the byte level. pagesOf splits the stream into pages by reading
 * each 27-byte header and its lacing table; the edits change bytes in place or split a page; seal
 * recomputes each touched page's checksum. oggWithFormat sets the channel count and sample rate in
 * the identification packet. oggWithLastGranule splits the last page so its first packet ends a
 * page of its own and the final page carries the given granule position. Both return an empty
 * string for input they cannot parse as needed.
 */
#include "tests/support/OggFile.h"

#include <array>
#include <cstring>
#include <vector>

namespace engine::testing {

namespace {

constexpr size_t kPageHeader = 27;
constexpr size_t kGranuleAt = 6;
constexpr size_t kChecksumAt = 22;
constexpr size_t kSegmentCountAt = 26;

// The page checksum: CRC-32 with the polynomial 0x04C11DB7, not reflected,
// starting from 0, over the page with its checksum field zeroed.
uint32_t pageChecksum(const unsigned char* page, size_t size)
{
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t r = i << 24;
            for (int bit = 0; bit < 8; ++bit)
                r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
            t[i] = r;
        }
        return t;
    }();
    uint32_t crc = 0;
    for (size_t i = 0; i < size; ++i) {
        // The four checksum bytes are read as zero, so a page that already holds an old checksum
        // can be checked or resealed.
        const unsigned char byte = (i >= kChecksumAt && i < kChecksumAt + 4) ? 0 : page[i];
        crc = (crc << 8) ^ table[((crc >> 24) ^ byte) & 0xFF];
    }
    return crc;
}

struct Page {
    size_t start;
    size_t bodyStart;
    size_t end;
};

std::vector<Page> pagesOf(const std::string& ogg)
{
    std::vector<Page> pages;
    size_t at = 0;
    // Walking stops at the first position without "OggS"; any bytes left over make the whole parse
    // fail below.
    while (at + kPageHeader <= ogg.size() && ogg.compare(at, 4, "OggS") == 0) {
        const size_t segments = static_cast<unsigned char>(ogg[at + kSegmentCountAt]);
        size_t body = 0;
        for (size_t i = 0; i < segments && at + kPageHeader + i < ogg.size(); ++i)
            body += static_cast<unsigned char>(ogg[at + kPageHeader + i]);
        // The body length is the sum of the lacing values: lacing 255, 255, 10 gives 520 body
        // bytes after the table.
        const Page page{at, at + kPageHeader + segments, at + kPageHeader + segments + body};
        if (page.end > ogg.size())
            return {};
        pages.push_back(page);
        at = page.end;
    }
    return at == ogg.size() ? pages : std::vector<Page>{};
}

void putLittleEndian(std::string& out, size_t at, uint64_t value, size_t bytes)
{
    for (size_t i = 0; i < bytes; ++i)
        out[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

uint64_t littleEndianAt(const std::string& in, size_t at, size_t bytes)
{
    uint64_t value = 0;
    for (size_t i = 0; i < bytes; ++i)
        value |= static_cast<uint64_t>(static_cast<unsigned char>(in[at + i])) << (8 * i);
    return value;
}

void seal(std::string& ogg, const Page& page)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(ogg.data()) + page.start;
    putLittleEndian(ogg, page.start + kChecksumAt, pageChecksum(bytes, page.end - page.start), 4);
}

} // namespace

std::string oggWithFormat(const std::string& ogg, uint8_t channels, uint32_t sampleRate)
{
    const std::vector<Page> pages = pagesOf(ogg);
    // The identification packet: type 1, "vorbis", version, channels, rate.
    if (pages.empty() || pages[0].end - pages[0].bodyStart < 16
        || ogg.compare(pages[0].bodyStart, 7, "\x01vorbis") != 0)
        return {};
    std::string out = ogg;
    out[pages[0].bodyStart + 11] = static_cast<char>(channels);
    putLittleEndian(out, pages[0].bodyStart + 12, sampleRate, 4);
    seal(out, pages[0]);
    return out;
}

std::string oggWithLastGranule(const std::string& ogg, uint64_t granule)
{
    const std::vector<Page> pages = pagesOf(ogg);
    if (pages.empty())
        return {};
    const Page& last = pages.back();
    // The lacing table lies between the 27-byte header and the body.
    const size_t segments = last.bodyStart - last.start - kPageHeader;
    // The first packet: its lacing values up to the first below 255.
    size_t firstSegments = 0;
    size_t firstBytes = 0;
    // A lacing of 255 continues the packet, so 255, 100, 40 gives a first packet of 2 segments and
    // 355 bytes.
    while (firstSegments < segments) {
        const auto lacing = static_cast<unsigned char>(ogg[last.start + kPageHeader + firstSegments++]);
        firstBytes += lacing;
        if (lacing < 255)
            break;
    }
    // If the first packet takes every segment, there is no second page to make, so the result is
    // empty.
    if (firstSegments == segments)
        return {};

    const std::string header = ogg.substr(last.start, kPageHeader);
    const std::string lacing = ogg.substr(last.start + kPageHeader, segments);
    const std::string body = ogg.substr(last.bodyStart, last.end - last.bodyStart);
    std::string first = header + lacing.substr(0, firstSegments) + body.substr(0, firstBytes);
    std::string rest = header + lacing.substr(firstSegments) + body.substr(firstBytes);
    constexpr size_t kTypeAt = 5;
    constexpr size_t kSequenceAt = 18;
    constexpr unsigned char kEndOfStream = 0x04;
    // The first part loses the end-of-stream flag and gets granule 0. The second keeps only
    // end-of-stream and takes the given granule and the next sequence number.
    first[kTypeAt] = static_cast<char>(first[kTypeAt] & ~kEndOfStream);
    first[kSegmentCountAt] = static_cast<char>(firstSegments);
    putLittleEndian(first, kGranuleAt, 0, 8);
    rest[kTypeAt] = static_cast<char>(rest[kTypeAt] & kEndOfStream);
    rest[kSegmentCountAt] = static_cast<char>(segments - firstSegments);
    putLittleEndian(rest, kGranuleAt, granule, 8);
    putLittleEndian(rest, kSequenceAt, littleEndianAt(header, kSequenceAt, 4) + 1, 4);

    std::string out = ogg.substr(0, last.start) + first + rest;
    // Each new page is sealed over its own range of the output, after all its bytes are in place.
    seal(out, {last.start, last.start + kPageHeader + firstSegments, last.start + first.size()});
    const size_t restStart = last.start + first.size();
    seal(out, {restStart, restStart + kPageHeader + segments - firstSegments, out.size()});
    return out;
}

} // namespace engine::testing
