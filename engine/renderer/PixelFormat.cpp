/*
 * Describes how each uploadable pixel format reaches GL, and converts uncompressed pixel data
 * between formats on the CPU. The description table is built once, on first use, and is read
 * through findPixelFormatInfo and bitsPerPixelForFormat. convertDataToFormat accepts only I8,
 * AI88, RGB888 and RGBA8888 as sources. It reads each source pixel into a common Pixel of four
 * 0-255 channels, then packs that pixel into the target layout. Any pair the two size helpers
 * reject gives back the input buffer unchanged.
 */
#include "engine/renderer/PixelFormat.h"

#include <cstdlib>

namespace engine {

namespace {

constexpr uint32_t kGlAlpha = 0x1906;
constexpr uint32_t kGlRgb = 0x1907;
constexpr uint32_t kGlRgba = 0x1908;
constexpr uint32_t kGlLuminance = 0x1909;
constexpr uint32_t kGlLuminanceAlpha = 0x190A;
constexpr uint32_t kGlBgra = 0x80E1;
constexpr uint32_t kGlUnsignedByte = 0x1401;
constexpr uint32_t kGlUnsignedShort4444 = 0x8033;
constexpr uint32_t kGlUnsignedShort5551 = 0x8034;
constexpr uint32_t kGlUnsignedShort565 = 0x8363;
constexpr uint32_t kGlCompressedDxt1 = 0x83F1;
constexpr uint32_t kGlCompressedDxt3 = 0x83F2;
constexpr uint32_t kGlCompressedDxt5 = 0x83F3;
// Compressed formats have no client format or type.
constexpr uint32_t kGlNone = 0xFFFFFFFF;

// Each entry holds the internal format, the client format, the type, bits per pixel, whether the
// format is compressed and whether it has alpha. For the DXT formats bpp is the average over a
// block (4 or 8), and kGlNone fills the client format and type they lack.
PixelFormatInfoMap makeInfoMap()
{
    return {
        {PixelFormat::BGRA8888, {kGlBgra, kGlBgra, kGlUnsignedByte, 32, false, true}},
        {PixelFormat::RGBA8888, {kGlRgba, kGlRgba, kGlUnsignedByte, 32, false, true}},
        {PixelFormat::RGBA4444, {kGlRgba, kGlRgba, kGlUnsignedShort4444, 16, false, true}},
        {PixelFormat::RGB5A1, {kGlRgba, kGlRgba, kGlUnsignedShort5551, 16, false, true}},
        {PixelFormat::RGB565, {kGlRgb, kGlRgb, kGlUnsignedShort565, 16, false, false}},
        {PixelFormat::RGB888, {kGlRgb, kGlRgb, kGlUnsignedByte, 24, false, false}},
        {PixelFormat::A8, {kGlAlpha, kGlAlpha, kGlUnsignedByte, 8, false, false}},
        {PixelFormat::I8, {kGlLuminance, kGlLuminance, kGlUnsignedByte, 8, false, false}},
        {PixelFormat::AI88, {kGlLuminanceAlpha, kGlLuminanceAlpha, kGlUnsignedByte, 16, false, true}},
        {PixelFormat::S3TC_DXT1, {kGlCompressedDxt1, kGlNone, kGlNone, 4, true, false}},
        {PixelFormat::S3TC_DXT3, {kGlCompressedDxt3, kGlNone, kGlNone, 8, true, false}},
        {PixelFormat::S3TC_DXT5, {kGlCompressedDxt5, kGlNone, kGlNone, 8, true, false}},
    };
}

// A source pixel seen as intensity, red, green, blue and alpha.
struct Pixel {
    // Each channel is 0-255; a grey source copies its one value into r, g and b.
    unsigned r, g, b, a;
};

unsigned intensity(const Pixel& p)
{
    // The weights sum to 1000, and the +500 rounds to nearest: pure red 255 gives (76245 + 500) /
    // 1000 = 76, and white gives 255.
    return (299 * p.r + 587 * p.g + 114 * p.b + 500) / 1000;
}

Pixel readPixel(const unsigned char* in, PixelFormat from)
{
    switch (from) {
    case PixelFormat::I8:
        // A source without alpha reads as fully opaque (255).
        return {in[0], in[0], in[0], 255};
    case PixelFormat::AI88:
        return {in[0], in[0], in[0], in[1]};
    case PixelFormat::RGB888:
        return {in[0], in[1], in[2], 255};
    // Only RGBA8888 reaches this default, because sourcePixelBytes returns 0 for every other
    // format and the caller stops before reading.
    default: // RGBA8888
        return {in[0], in[1], in[2], in[3]};
    }
}

void storeWord(unsigned char* out, unsigned word)
{
    // Keeps the low 16 bits and writes the low byte first, whatever the host's byte order.
    const uint16_t value = static_cast<uint16_t>(word);
    out[0] = static_cast<unsigned char>(value & 0xFF);
    out[1] = static_cast<unsigned char>(value >> 8);
}

// Writes one pixel in the target format. Grey sources keep their intensity
// as it is; colour sources go through the weighted intensity, worked out
// only for the grey targets.
void writePixel(const Pixel& p, bool grey, PixelFormat to, unsigned char* out)
{
    switch (to) {
    case PixelFormat::RGBA8888:
        out[0] = static_cast<unsigned char>(p.r);
        out[1] = static_cast<unsigned char>(p.g);
        out[2] = static_cast<unsigned char>(p.b);
        out[3] = static_cast<unsigned char>(p.a);
        break;
    case PixelFormat::RGB888:
        out[0] = static_cast<unsigned char>(p.r);
        out[1] = static_cast<unsigned char>(p.g);
        out[2] = static_cast<unsigned char>(p.b);
        break;
    case PixelFormat::RGB565:
        // Keeps the top 5, 6 and 5 bits: r 255, g 128, b 0 gives (31 << 11) | (32 << 5) = 0xFC00,
        // stored as 0x00 then 0xFC.
        storeWord(out, (p.r >> 3) << 11 | (p.g >> 2) << 5 | p.b >> 3);
        break;
    case PixelFormat::A8:
        out[0] = static_cast<unsigned char>(p.a);
        break;
    case PixelFormat::I8:
        out[0] = static_cast<unsigned char>(grey ? p.r : intensity(p));
        break;
    case PixelFormat::AI88:
        out[0] = static_cast<unsigned char>(grey ? p.r : intensity(p));
        out[1] = static_cast<unsigned char>(p.a);
        break;
    case PixelFormat::RGBA4444:
        storeWord(out, (p.r >> 4) << 12 | (p.g >> 4) << 8 | (p.b >> 4) << 4 | p.a >> 4);
        break;
    case PixelFormat::RGB5A1:
        // The single alpha bit is the top bit of a, so alpha 128 and above becomes 1 and anything
        // lower becomes 0.
        storeWord(out, (p.r >> 3) << 11 | (p.g >> 3) << 6 | (p.b >> 3) << 1 | p.a >> 7);
        break;
    // Formats with no packing here write nothing, but targetPixelBytes returns 0 for them, so the
    // converter never calls this for them.
    default:
        break;
    }
}

// Bytes per source pixel for the four formats that convert, else 0.
int sourcePixelBytes(PixelFormat from)
{
    switch (from) {
    case PixelFormat::I8:
        return 1;
    case PixelFormat::AI88:
        return 2;
    case PixelFormat::RGB888:
        return 3;
    case PixelFormat::RGBA8888:
        return 4;
    default:
        return 0;
    }
}

// Bytes per output pixel for a supported pair, else 0.
int targetPixelBytes(PixelFormat from, PixelFormat to)
{
    switch (to) {
    case PixelFormat::RGBA8888:
        // A same-format pair returns 0, meaning "no conversion", even though the caller already
        // returns early when to equals from.
        return from == PixelFormat::RGBA8888 ? 0 : 4;
    case PixelFormat::RGB888:
        return from == PixelFormat::RGB888 ? 0 : 3;
    case PixelFormat::RGB565:
    case PixelFormat::RGBA4444:
    case PixelFormat::RGB5A1:
        return 2;
    case PixelFormat::AI88:
        return from == PixelFormat::AI88 ? 0 : 2;
    case PixelFormat::I8:
        return from == PixelFormat::I8 ? 0 : 1;
    case PixelFormat::A8:
        // Grey and colour without alpha have nothing to give.
        return from == PixelFormat::AI88 || from == PixelFormat::RGBA8888 ? 1 : 0;
    default:
        return 0;
    }
}

} // namespace

const PixelFormatInfoMap& getPixelFormatInfoMap()
{
    // The table is built on the first call only, and the language makes that initialisation
    // thread-safe.
    static const PixelFormatInfoMap map = makeInfoMap();
    return map;
}

const PixelFormatInfo* findPixelFormatInfo(PixelFormat format)
{
    const PixelFormatInfoMap& map = getPixelFormatInfoMap();
    const auto it = map.find(format);
    // Returns null for NONE, AUTO and the PVRTC, ETC and ATC formats, which have no entry.
    return it == map.end() ? nullptr : &it->second;
}

unsigned bitsPerPixelForFormat(PixelFormat format)
{
    const PixelFormatInfo* info = findPixelFormatInfo(format);
    return info ? static_cast<unsigned>(info->bpp) : 0;
}

PixelFormat convertDataToFormat(const unsigned char* data, int dataLen, PixelFormat from, PixelFormat to,
                                unsigned char** outData, int* outDataLen)
{
    *outData = const_cast<unsigned char*>(data);
    *outDataLen = dataLen;
    // The outputs were set to the input first, so every early return leaves the caller holding
    // data itself and its length.
    if (to == from || to == PixelFormat::AUTO)
        return from;

    const int inBytes = sourcePixelBytes(from);
    // An unsupported source short-circuits here, so targetPixelBytes never sees it.
    const int outBytes = inBytes ? targetPixelBytes(from, to) : 0;
    if (outBytes == 0 || !data || dataLen < 0)
        return from;

    // Trailing bytes too few for a whole pixel are dropped: 10 bytes of RGB888 make 3 pixels,
    // which become 12 bytes of RGBA8888.
    const size_t pixels = static_cast<size_t>(dataLen) / static_cast<size_t>(inBytes);
    const size_t length = pixels * static_cast<size_t>(outBytes);
    // malloc(0) may return null; one byte keeps "new buffer" distinguishable.
    auto* converted = static_cast<unsigned char*>(std::malloc(length ? length : 1));
    if (!converted)
        return from;

    // For grey sources r already holds the intensity, so writePixel skips the weighted sum.
    const bool grey = from == PixelFormat::I8 || from == PixelFormat::AI88;
    const unsigned char* in = data;
    unsigned char* out = converted;
    for (size_t n = 0; n < pixels; ++n, in += inBytes, out += outBytes)
        writePixel(readPixel(in, from), grey, to, out);

    *outData = converted;
    *outDataLen = static_cast<int>(length);
    // The caller must now free *outData, since it no longer points at data.
    return to;
}

} // namespace engine
