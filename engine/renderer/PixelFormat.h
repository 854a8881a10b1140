#pragma once

#include <cstdint>
#include <map>

namespace engine {

// How the bytes of an image or texture level are laid out. The values are
// fixed: PVR containers and the configured default format map onto them.
// 16-bit formats are native (little-endian) 16-bit words, as GL's packed
// types expect.
enum class PixelFormat : int32_t {
    NONE = -1,
    AUTO = 0,
    BGRA8888 = 1,
    RGBA8888 = 2,
    RGB888 = 3,
    RGB565 = 4,
    A8 = 5,
    I8 = 6,
    AI88 = 7,
    RGBA4444 = 8,
    RGB5A1 = 9,
    PVRTC4 = 10,
    PVRTC4A = 11,
    PVRTC2 = 12,
    PVRTC2A = 13,
    ETC = 14,
    S3TC_DXT1 = 15,
    S3TC_DXT3 = 16,
    S3TC_DXT5 = 17,
    ATC_RGB = 18,
    ATC_EXPLICIT_ALPHA = 19,
    ATC_INTERPOLATED_ALPHA = 20,
};

// What GL needs to upload one format. The enumerations are plain numbers so
// that CPU-only code does not pull in GL headers.
struct PixelFormatInfo {
    uint32_t internalFormat = 0;
    uint32_t format = 0;
    uint32_t type = 0;
    int bpp = 0;
    bool compressed = false;
    bool alpha = false;
};

using PixelFormatInfoMap = std::map<PixelFormat, PixelFormatInfo>;

// The twelve uploadable formats. PVRTC, ETC and ATC have no entry: their
// images are decoded to plain pixels before they get here.
const PixelFormatInfoMap& getPixelFormatInfoMap();

// The table's entry, or null for a format that is not in it.
const PixelFormatInfo* findPixelFormatInfo(PixelFormat format);

// 0 for NONE, AUTO and formats outside the table; else the table's bpp.
unsigned bitsPerPixelForFormat(PixelFormat format);

// Converts whole pixels of `data` from one format to another. Returns the
// format of *outData. When no conversion applies (same format, AUTO, or a
// pair the converter does not know) *outData is `data` itself; otherwise it
// is a new malloc'ed buffer the caller frees.
PixelFormat convertDataToFormat(const unsigned char* data, int dataLen, PixelFormat from, PixelFormat to,
                                unsigned char** outData, int* outDataLen);

} // namespace engine
