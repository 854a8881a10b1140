/*
 * Helpers for compressed texture containers. inflateTXZBuffer and inflateMemory inflate whole
 * buffers into malloc'd memory the caller frees, within the limits of DeflateLimits.
 * etc1PkmIsValid checks an ETC1 header. The remaining functions map PVR version 2 and version 3
 * pixel-format codes to engine formats and decide, from Image::getGpuSupport, which formats a
 * device can take or must fall back from. Each failure leaves the output pointer null.
 */
#include "engine/renderer/TextureContainers.h"

#include "engine/base/ByteOrder.h"
#include "engine/base/DeflateLimits.h"
#include "engine/renderer/Image.h"

#include <zlib.h>

#include <climits>
#include <cstdlib>
#include <cstring>

namespace engine {

namespace {

constexpr size_t kTxzHeaderSize = 16;
constexpr size_t kInitialInflateBuffer = 0x40000;
// zlib or gzip header, detected by zlib itself.
constexpr int kAutoHeaderWindowBits = 15 + 32;

// Packs an uncompressed PVR3 format: the four channel letters go in the low 32 bits, first letter
// lowest, and the four bit counts go in the high 32 bits. For example, RGB565 is 'r','g','b',0
// with 5,6,5,0.
constexpr uint64_t pvr3Uncompressed(char c0, char c1, char c2, char c3, int b0, int b1, int b2, int b3)
{
    const uint64_t letters = static_cast<uint64_t>(static_cast<unsigned char>(c0))
                             | static_cast<uint64_t>(static_cast<unsigned char>(c1)) << 8
                             | static_cast<uint64_t>(static_cast<unsigned char>(c2)) << 16
                             | static_cast<uint64_t>(static_cast<unsigned char>(c3)) << 24;
    const uint64_t bits = static_cast<uint64_t>(b0) | static_cast<uint64_t>(b1) << 8 | static_cast<uint64_t>(b2) << 16
                          | static_cast<uint64_t>(b3) << 24;
    return letters | bits << 32;
}

constexpr uint64_t kPvr3Bgra8888 = pvr3Uncompressed('b', 'g', 'r', 'a', 8, 8, 8, 8);
constexpr uint64_t kPvr3Rgba8888 = pvr3Uncompressed('r', 'g', 'b', 'a', 8, 8, 8, 8);
constexpr uint64_t kPvr3Rgba4444 = pvr3Uncompressed('r', 'g', 'b', 'a', 4, 4, 4, 4);
constexpr uint64_t kPvr3Rgba5551 = pvr3Uncompressed('r', 'g', 'b', 'a', 5, 5, 5, 1);
constexpr uint64_t kPvr3Rgb565 = pvr3Uncompressed('r', 'g', 'b', 0, 5, 6, 5, 0);
constexpr uint64_t kPvr3Rgb888 = pvr3Uncompressed('r', 'g', 'b', 0, 8, 8, 8, 0);
constexpr uint64_t kPvr3A8 = pvr3Uncompressed('a', 0, 0, 0, 8, 0, 0, 0);
constexpr uint64_t kPvr3L8 = pvr3Uncompressed('l', 0, 0, 0, 8, 0, 0, 0);
constexpr uint64_t kPvr3La88 = pvr3Uncompressed('l', 'a', 0, 0, 8, 8, 0, 0);

// Compressed PVR3 formats are small numbers whose high 32 bits are zero. None of them can collide
// with a packed format, whose letters are never all zero.
constexpr uint64_t kPvr3Pvrtc2 = 0;
constexpr uint64_t kPvr3Pvrtc2A = 1;
constexpr uint64_t kPvr3Pvrtc4 = 2;
constexpr uint64_t kPvr3Pvrtc4A = 3;
constexpr uint64_t kPvr3Etc1 = 6;
constexpr uint64_t kPvr3Dxt1 = 7;
constexpr uint64_t kPvr3Dxt3 = 9;
constexpr uint64_t kPvr3Dxt5 = 11;

} // namespace

ssize_t inflateTXZBuffer(const unsigned char* data, ssize_t len, unsigned char** out)
{
    *out = nullptr;
    // The 16-byte header holds the tag at 0, a zero 16-bit field at 4, the version at 6 and the
    // inflated length, big-endian, at 12. Bytes 8 to 11 are not read.
    if (!data || len < static_cast<ssize_t>(kTxzHeaderSize))
        return -1;
    const bool plain = std::memcmp(data, "TXZ!", 4) == 0;
    const bool enciphered = std::memcmp(data, "TXZp", 4) == 0;
    if (!plain && !enciphered)
        return -1;
    if (readBigEndian16(data + 4) != 0)
        return -1;
    const uint32_t version = readBigEndian16(data + 6);
    if (plain ? version > 2 : version != 0)
        return -1;
    // Deciphering needs a key, and nothing in the engine has one.
    if (enciphered)
        return -1;

    // The announced length is checked against what the stream could hold
    // before anything is allocated for it.
    const size_t expected = readBigEndian32(data + 12);
    const size_t streamLen = static_cast<size_t>(len) - kTxzHeaderSize;
    // Dividing the announced length by the ratio, rather than multiplying the stream length,
    // avoids overflow. A length no stream this short could reach is refused.
    if (expected == 0 || expected > kMaxInflatedSize || expected / kMaxDeflateRatio > streamLen)
        return -1;
    auto* buffer = static_cast<unsigned char*>(std::malloc(expected));
    if (!buffer)
        return -1;
    uLongf written = expected;
    // uncompress fails when the output would exceed the announced length, so the buffer is never
    // overrun.
    if (uncompress(buffer, &written, data + kTxzHeaderSize, static_cast<uLong>(len) - kTxzHeaderSize) != Z_OK) {
        std::free(buffer);
        return -1;
    }
    // A stream shorter than announced leaves the rest unwritten; report only
    // the bytes that exist.
    *out = buffer;
    return static_cast<ssize_t>(written);
}

int inflateMemory(const unsigned char* data, ssize_t len, unsigned char** out, ssize_t* outLen)
{
    *out = nullptr;
    *outLen = 0;
    // avail_in is a uInt, so longer input is refused rather than truncated.
    if (!data || len <= 0 || static_cast<size_t>(len) > UINT_MAX)
        return Z_DATA_ERROR;

    size_t capacity = kInitialInflateBuffer;
    auto* buffer = static_cast<unsigned char*>(std::malloc(capacity));
    if (!buffer)
        return Z_MEM_ERROR;

    z_stream stream{};
    stream.next_in = const_cast<Bytef*>(data);
    stream.avail_in = static_cast<uInt>(len);
    int result = inflateInit2(&stream, kAutoHeaderWindowBits);
    if (result != Z_OK) {
        std::free(buffer);
        return result;
    }

    for (;;) {
        // total_out is the offset to resume at, so each pass continues writing where the last one
        // stopped in the possibly moved buffer.
        stream.next_out = buffer + stream.total_out;
        stream.avail_out = static_cast<uInt>(capacity - stream.total_out);
        result = inflate(&stream, Z_NO_FLUSH);
        if (result == Z_STREAM_END) {
            result = Z_OK;
            break;
        }
        if (result == Z_NEED_DICT || result == Z_DATA_ERROR) {
            result = Z_DATA_ERROR;
            break;
        }
        if (result == Z_MEM_ERROR || result == Z_STREAM_ERROR)
            break;
        if (stream.avail_out != 0) {
            // All input consumed and room left, yet no end: the stream was cut.
            result = Z_BUF_ERROR;
            break;
        }
        // Growth doubles from 262144 bytes (524288, 1048576, …) and stops at kMaxInflatedSize.
        // Output that fills the largest buffer fails with Z_MEM_ERROR.
        if (capacity >= kMaxInflatedSize) {
            result = Z_MEM_ERROR;
            break;
        }
        const size_t grown = capacity * 2 < kMaxInflatedSize ? capacity * 2 : kMaxInflatedSize;
        auto* bigger = static_cast<unsigned char*>(std::realloc(buffer, grown));
        if (!bigger) {
            result = Z_MEM_ERROR;
            break;
        }
        buffer = bigger;
        capacity = grown;
    }
    const size_t written = stream.total_out;
    inflateEnd(&stream);
    if (result != Z_OK) {
        std::free(buffer);
        return result;
    }
    *out = buffer;
    *outLen = static_cast<ssize_t>(written);
    return Z_OK;
}

bool etc1PkmIsValid(const unsigned char* header)
{
    // The header must be at least 16 bytes long. The encoded size is the size rounded up to a
    // multiple of 4, so each dimension may exceed the real one by 0 to 3: width 30 encoded as 32
    // passes, and 36 does not.
    if (std::memcmp(header, "PKM ", 4) != 0 || std::memcmp(header + 4, "10", 2) != 0)
        return false;
    if (readBigEndian16(header + 6) != 0)
        return false;
    const uint32_t encodedWidth = readBigEndian16(header + 8);
    const uint32_t encodedHeight = readBigEndian16(header + 10);
    const uint32_t width = readBigEndian16(header + 12);
    const uint32_t height = readBigEndian16(header + 14);
    return encodedWidth >= width && encodedWidth - width < 4 && encodedHeight >= height && encodedHeight - height < 4;
}

PixelFormat getDevicePixelFormat(PixelFormat format)
{
    switch (format) {
    case PixelFormat::PVRTC4:
    case PixelFormat::PVRTC4A:
    case PixelFormat::PVRTC2:
    case PixelFormat::PVRTC2A:
        // PVRTC stays compressed only when the GPU supports it, and otherwise becomes RGBA8888.
        // ETC always becomes RGB888.
        return Image::getGpuSupport().pvrtc ? format : PixelFormat::RGBA8888;
    case PixelFormat::ETC:
        return PixelFormat::RGB888;
    default:
        return format;
    }
}

bool testFormatForPvr3Support(uint64_t format)
{
    const Image::GpuSupport support = Image::getGpuSupport();
    switch (format) {
    // PVRTC and ETC1 are accepted whatever the GPU supports, because getDevicePixelFormat names
    // the fallback for them. DXT needs S3TC and BGRA8888 needs its own support flag.
    case kPvr3Pvrtc2:
    case kPvr3Pvrtc2A:
    case kPvr3Pvrtc4:
    case kPvr3Pvrtc4A:
    case kPvr3Etc1:
        return true;
    case kPvr3Dxt1:
    case kPvr3Dxt3:
    case kPvr3Dxt5:
        return support.s3tc;
    case kPvr3Bgra8888:
        return support.bgra8888;
    case kPvr3Rgba8888:
    case kPvr3Rgba4444:
    case kPvr3Rgba5551:
    case kPvr3Rgb565:
    case kPvr3Rgb888:
    case kPvr3A8:
    case kPvr3L8:
    case kPvr3La88:
        return true;
    default:
        return false;
    }
}

PixelFormat pvr2PixelFormat(uint32_t pixelType)
{
    // A code outside this table gives NONE. Of PVRTC, only the variants with alpha have codes
    // here.
    switch (pixelType) {
    case 0x1A:
        return PixelFormat::BGRA8888;
    case 0x12:
        return PixelFormat::RGBA8888;
    case 0x10:
        return PixelFormat::RGBA4444;
    case 0x11:
        return PixelFormat::RGB5A1;
    case 0x13:
        return PixelFormat::RGB565;
    case 0x15:
        return PixelFormat::RGB888;
    case 0x1B:
        return PixelFormat::A8;
    case 0x16:
        return PixelFormat::I8;
    case 0x17:
        return PixelFormat::AI88;
    case 0x18:
        return PixelFormat::PVRTC2A;
    case 0x19:
        return PixelFormat::PVRTC4A;
    default:
        return PixelFormat::NONE;
    }
}

PixelFormat pvr3PixelFormat(uint64_t format)
{
    // A format with no engine equivalent, including DXT, gives NONE, although
    // testFormatForPvr3Support can accept it.
    switch (format) {
    case kPvr3Bgra8888:
        return PixelFormat::BGRA8888;
    case kPvr3Rgba8888:
        return PixelFormat::RGBA8888;
    case kPvr3Rgba4444:
        return PixelFormat::RGBA4444;
    case kPvr3Rgba5551:
        return PixelFormat::RGB5A1;
    case kPvr3Rgb565:
        return PixelFormat::RGB565;
    case kPvr3Rgb888:
        return PixelFormat::RGB888;
    case kPvr3A8:
        return PixelFormat::A8;
    case kPvr3L8:
        return PixelFormat::I8;
    case kPvr3La88:
        return PixelFormat::AI88;
    case kPvr3Pvrtc2A:
        return PixelFormat::PVRTC2A;
    case kPvr3Pvrtc4A:
        return PixelFormat::PVRTC4A;
    case kPvr3Pvrtc2:
        return PixelFormat::PVRTC2;
    case kPvr3Pvrtc4:
        return PixelFormat::PVRTC4;
    case kPvr3Etc1:
        return PixelFormat::ETC;
    default:
        return PixelFormat::NONE;
    }
}

} // namespace engine
