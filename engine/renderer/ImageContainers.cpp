// Image's readers of the texture containers: PVR (versions 2 and 3), PKM,
// DDS and KTX. Every size and offset a header announces is checked against
// the bytes present before it is used.

#include "engine/renderer/Image.h"

#include "engine/base/ByteOrder.h"
#include "engine/base/MallocBuffer.h"
#include "engine/renderer/AtitcDecoder.h"
#include "engine/renderer/Etc1Decoder.h"
#include "engine/renderer/PvrtcDecoder.h"
#include "engine/renderer/S3tcDecoder.h"
#include "engine/renderer/TextureContainers.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace engine {

namespace {

// Fixed header lengths of the containers. Every reader checks dataLen against its header length
// before reading any field, so the later subtractions cannot wrap.
constexpr size_t kPvrContainerHeaderSize = 52;
constexpr size_t kPkmContainerHeaderSize = 16;
constexpr size_t kDdsHeaderSize = 128;
constexpr size_t kKtxHeaderSize = 64;
// Each KTX level starts with its 4-byte size.
constexpr size_t kKtxLevelSizeField = 4;

constexpr uint32_t kPvr2Bgra8888 = 0x1A;
constexpr uint32_t kPvr3Version = 0x03525650; // "PVR" 3
constexpr uint32_t kPvr3PremultipliedFlag = 0x02;

constexpr uint32_t kGlAtcRgb = 0x8C92;
constexpr uint32_t kGlAtcExplicitAlpha = 0x8C93;
constexpr uint32_t kGlAtcInterpolatedAlpha = 0x87EE;

constexpr size_t kEtc1BlockBytes = 8;

// Each side must lie in 1..kMaxDimension. This also keeps the widths and heights multiplied below
// from overflowing size_t.
bool isSaneSize(uint32_t width, uint32_t height)
{
    return width > 0 && height > 0 && width <= static_cast<uint32_t>(Image::kMaxDimension)
           && height <= static_cast<uint32_t>(Image::kMaxDimension);
}

bool isPowerOfTwo(uint32_t n)
{
    return n != 0 && (n & (n - 1)) == 0;
}

bool isPvrtc(PixelFormat format)
{
    return format == PixelFormat::PVRTC2 || format == PixelFormat::PVRTC2A || format == PixelFormat::PVRTC4
           || format == PixelFormat::PVRTC4A;
}

bool isPvrtc2(PixelFormat format)
{
    return format == PixelFormat::PVRTC2 || format == PixelFormat::PVRTC2A;
}

// A null result means the allocation failed, and every caller then refuses the file.
MallocBuffer copyBytes(const unsigned char* data, size_t len)
{
    // One byte at least, so that an empty payload still has an owner.
    MallocBuffer copy(static_cast<unsigned char*>(std::malloc(len ? len : 1)));
    if (copy && len)
        std::memcpy(copy.get(), data, len);
    return copy;
}

// Levels decoded into buffers of their own, until the image takes them.
// Software decoding costs time by the pixel (about a microsecond each with
// the sanitizers): no image may have more decoded than a 1024 x 1024 one
// with all its levels, whatever its packed size, so that a few kilobytes of
// gzip cannot hold a decoder for seconds. The game's compressed textures
// are smaller.
constexpr uint64_t kMaxSoftwareDecodedPixels = 1024 * 1024 * 4 / 3;

// Takes a level's pixels from the image's budget; false when they exceed it.
bool spendSoftwarePixels(uint64_t& budget, uint32_t width, uint32_t height)
{
    // The product is widened to 64 bits before multiplying, so no pair of 32-bit sides can wrap.
    const uint64_t pixels = static_cast<uint64_t>(width) * height;
    if (pixels > budget)
        return false;
    budget -= pixels;
    return true;
}

// Frees the first `count` buffers when it goes out of scope, so every early return drops the
// levels decoded so far. After the image adopts them, callers set count to 0 so the buffers are
// not freed.
struct DecodedLevels {
    MipmapInfo levels[Image::kMaxMipmaps];
    int count = 0;

    DecodedLevels() = default;
    DecodedLevels(const DecodedLevels&) = delete;
    DecodedLevels& operator=(const DecodedLevels&) = delete;
    ~DecodedLevels()
    {
        for (int i = 0; i < count; ++i)
            std::free(levels[i].address);
    }
};

// How a PVR file packs pixels: PVRTC in 8 x 4 (2 bpp) or 4 x 4 (4 bpp)
// blocks, ETC1 in 4 x 4 blocks, other formats pixel by pixel.
struct PvrBlock {
    uint32_t width;
    uint32_t height;
    uint32_t bpp;
};

// plainBpp is used only for formats without blocks; it is the table's bits per pixel.
PvrBlock pvrBlock(PixelFormat format, uint32_t plainBpp)
{
    if (isPvrtc2(format))
        return {8, 4, 2};
    if (isPvrtc(format) || format == PixelFormat::ETC)
        return {4, 4, 4};
    return {1, 1, plainBpp};
}

// The packed size of one PVR level: at least 2 x 2 blocks.
size_t pvrLevelSize(uint32_t width, uint32_t height, const PvrBlock& block)
{
    // Worked sizes: PVRTC4 at 8 × 8 gives 2 × 2 blocks of 8 bytes, which is 32 bytes. At 2 × 2 it
    // is still 32 bytes, while its pixels take only 2 bytes.
    const size_t across = std::max<size_t>(width / block.width, 2);
    const size_t down = std::max<size_t>(height / block.height, 2);
    return across * down * (static_cast<size_t>(block.width) * block.height * block.bpp / 8);
}

// What an uncompressed level's pixels take.
size_t plainLevelSize(uint32_t width, uint32_t height, uint32_t bpp)
{
    return static_cast<size_t>(width) * height * bpp / 8;
}

// How a DDS or KTX file's levels are laid out and decoded.
struct BlockLevels {
    // blockBytes is the size of one 4 × 4 block. kind is passed unchanged to the S3TC or ATITC
    // decoder.
    size_t blockBytes;
    int kind;
    PixelFormat compressedFormat;
    // Bytes between one level's data and the next (KTX's size fields).
    size_t gap;
};

} // namespace

bool Image::initWithPVRv2Data(const unsigned char* data, ssize_t dataLen)
{
    // The v2 header is recognised by the tag at byte 44, not by its first bytes.
    if (!data || dataLen < static_cast<ssize_t>(kPvrContainerHeaderSize) || std::memcmp(data + 44, "PVR!", 4) != 0)
        return false;
    // Version 2 headers carry no premultiplied flag, so the process-wide setting decides.
    _hasPremultipliedAlpha = pvrImagesHavePremultipliedAlpha();

    const GpuSupport support = getGpuSupport();
    const uint32_t height = readLittleEndian32(data + 4);
    const uint32_t width = readLittleEndian32(data + 8);
    if (!isSaneSize(width, height))
        return false;
    // Without NPOT support, both sides must be powers of two; for example, 300 × 256 is refused.
    if (!support.npot && (!isPowerOfTwo(width) || !isPowerOfTwo(height)))
        return false;

    // Only the low byte of the flags word names the pixel type.
    const uint32_t pixelType = readLittleEndian32(data + 16) & 0xFF;
    const PixelFormat format = pvr2PixelFormat(pixelType);
    const PixelFormat device = getDevicePixelFormat(format);
    // The file is refused when the type maps to NONE or when the device format has no table entry.
    const PixelFormatInfo* info = format == PixelFormat::NONE ? nullptr : findPixelFormatInfo(device);
    if (!info)
        return false;
    if (pixelType == kPvr2Bgra8888 && !support.bgra8888)
        return false;

    const size_t payloadLen = static_cast<size_t>(dataLen) - kPvrContainerHeaderSize;
    // The size announced at byte 20 bounds the level walk. A value larger than the payload is
    // refused, but the whole payload is still copied.
    const size_t available = readLittleEndian32(data + 20);
    if (available > payloadLen)
        return false;
    MallocBuffer packed = copyBytes(data + kPvrContainerHeaderSize, payloadLen);
    if (!packed)
        return false;

    // PVRTC is decoded in software only when the device format differs from the file's format.
    const bool software = isPvrtc(format) && device != format;
    uint64_t budget = kMaxSoftwareDecodedPixels;
    DecodedLevels decoded;
    MipmapInfo levels[kMaxMipmaps];
    int count = 0;
    const PvrBlock block = pvrBlock(format, static_cast<uint32_t>(info->bpp));
    size_t offset = 0;
    uint32_t w = width;
    uint32_t h = height;
    // The walk ends when the announced bytes are used up or after 16 levels, whichever comes
    // first.
    while (offset < available && count < kMaxMipmaps) {
        const size_t levelSize = pvrLevelSize(w, h, block);
        const size_t packetLength = std::min(levelSize, available - offset);
        // The 2 x 2 block minimum overstates the last levels, hence the cut;
        // but a level must still hold what its pixels take (whole words for
        // the PVRTC decoder).
        if (packetLength < (software ? levelSize : plainLevelSize(w, h, block.bpp)))
            return false;
        if (software) {
            // decoded.count grows before the decompress call, so the new buffer is freed if a
            // later level fails.
            if (!spendSoftwarePixels(budget, w, h))
                return false;
            const size_t outLen = static_cast<size_t>(w) * h * 4;
            auto* out = static_cast<unsigned char*>(std::malloc(outLen));
            if (!out)
                return false;
            decoded.levels[decoded.count++] = {out, static_cast<int>(outLen)};
            pvrtcDecompress(packed.get() + offset, isPvrtc2(format), static_cast<int>(w), static_cast<int>(h), out);
        } else {
            levels[count] = {packed.get() + offset, static_cast<int>(packetLength)};
        }
        offset += packetLength;
        ++count;
        // Each side is halved and never drops below 1; for example, 8 × 2 becomes 4 × 1, then 2 ×
        // 1.
        w = std::max(w >> 1, 1u);
        h = std::max(h >> 1, 1u);
    }
    if (count == 0)
        return false;

    if (software) {
        // The image takes each separately allocated level (unpack). The packed copy is not handed
        // over on this path.
        adoptLevels(nullptr, 0, decoded.levels, count, true);
        decoded.count = 0;
    } else {
        // The levels point into the packed copy, and the image takes that one block.
        adoptLevels(packed.release(), payloadLen, levels, count, false);
    }
    _width = static_cast<int>(width);
    _height = static_cast<int>(height);
    _renderFormat = device;
    return true;
}

bool Image::initWithPVRv3Data(const unsigned char* data, ssize_t dataLen)
{
    // The v3 header is recognised by the version word in its first 4 bytes.
    if (!data || dataLen < static_cast<ssize_t>(kPvrContainerHeaderSize) || readLittleEndian32(data) != kPvr3Version)
        return false;

    const uint64_t pvrFormat = readLittleEndian64(data + 8);
    if (!testFormatForPvr3Support(pvrFormat))
        return false;
    const PixelFormat format = pvr3PixelFormat(pvrFormat);
    const PixelFormat device = getDevicePixelFormat(format);
    const PixelFormatInfo* info = format == PixelFormat::NONE ? nullptr : findPixelFormatInfo(device);
    if (!info)
        return false;

    const uint32_t flags = readLittleEndian32(data + 4);
    const uint32_t height = readLittleEndian32(data + 24);
    const uint32_t width = readLittleEndian32(data + 28);
    // The level count comes from the header and is cut to kMaxMipmaps; a count of 0 is refused
    // just below.
    const uint32_t levelCount = std::min<uint32_t>(readLittleEndian32(data + 44), kMaxMipmaps);
    const size_t metadataLen = readLittleEndian32(data + 48);
    if (!isSaneSize(width, height) || levelCount == 0)
        return false;
    // The metadata length must fit after the header. This keeps payloadLen below from wrapping.
    if (metadataLen > static_cast<size_t>(dataLen) - kPvrContainerHeaderSize)
        return false;
    // Without the flag the image keeps its initial premultiplied state.
    if (flags & kPvr3PremultipliedFlag)
        _hasPremultipliedAlpha = true;

    const size_t payloadLen = static_cast<size_t>(dataLen) - kPvrContainerHeaderSize - metadataLen;
    MallocBuffer packed = copyBytes(data + kPvrContainerHeaderSize + metadataLen, payloadLen);
    if (!packed)
        return false;

    const bool etc1 = format == PixelFormat::ETC;
    // ETC1 inside PVR v3 is always decoded in software, as is PVRTC whenever the device format
    // differs.
    const bool software = etc1 || (isPvrtc(format) && device != format);
    uint64_t budget = kMaxSoftwareDecodedPixels;
    DecodedLevels decoded;
    MipmapInfo levels[kMaxMipmaps];
    const PvrBlock block = pvrBlock(format, static_cast<uint32_t>(info->bpp));
    size_t offset = 0;
    uint32_t w = width;
    uint32_t h = height;
    for (uint32_t i = 0; i < levelCount; ++i) {
        const size_t levelSize = pvrLevelSize(w, h, block);
        // offset only grows by packetLength, which is at most remaining, so offset never passes
        // payloadLen.
        const size_t remaining = payloadLen - offset;
        const size_t packetLength = std::min(levelSize, remaining);
        if (!software && packetLength < plainLevelSize(w, h, block.bpp))
            return false;
        if (software) {
            // Software levels must be wholly present. ETC1 needs whole 4 × 4 blocks of 8 bytes;
            // for example, 10 × 6 needs 3 × 2 blocks, which is 48 bytes. PVRTC needs the full
            // padded level size.
            const size_t need = etc1 ? static_cast<size_t>((w + 3) / 4) * ((h + 3) / 4) * kEtc1BlockBytes
                                     : levelSize;
            if (need > remaining || !spendSoftwarePixels(budget, w, h))
                return false;
            // ETC1 decodes to 3 bytes per pixel and PVRTC to 4.
            const size_t outLen = static_cast<size_t>(w) * h * (etc1 ? 3 : 4);
            auto* out = static_cast<unsigned char*>(std::malloc(outLen));
            if (!out)
                return false;
            decoded.levels[decoded.count++] = {out, static_cast<int>(outLen)};
            if (etc1) {
                // The row stride is w × 3 bytes, and a nonzero return refuses the file.
                if (etc1DecodeImage(packed.get() + offset, out, w, h, w * 3) != 0)
                    return false;
            } else {
                pvrtcDecompress(packed.get() + offset, isPvrtc2(format), static_cast<int>(w), static_cast<int>(h),
                                out);
            }
        } else {
            levels[i] = {packed.get() + offset, static_cast<int>(packetLength)};
        }
        offset += packetLength;
        w = std::max(w >> 1, 1u);
        h = std::max(h >> 1, 1u);
    }

    // Every announced level (up to 16) was read, so the count is the header's count, not a running
    // total.
    const int count = static_cast<int>(levelCount);
    if (software) {
        adoptLevels(nullptr, 0, decoded.levels, count, true);
        decoded.count = 0;
    } else {
        adoptLevels(packed.release(), payloadLen, levels, count, false);
    }
    _width = static_cast<int>(width);
    _height = static_cast<int>(height);
    _renderFormat = device;
    return true;
}

bool Image::initWithETCData(const unsigned char* data, ssize_t dataLen)
{
    // etc1PkmIsValid checks the 16-byte PKM header before the big-endian sizes at bytes 12 and 14
    // are trusted.
    if (!data || dataLen < static_cast<ssize_t>(kPkmContainerHeaderSize) || !etc1PkmIsValid(data))
        return false;
    const uint32_t width = readBigEndian16(data + 12);
    const uint32_t height = readBigEndian16(data + 14);
    if (!isSaneSize(width, height))
        return false;
    // Whole 4 × 4 blocks of 8 bytes; for example, 10 × 6 gives 3 × 2 blocks, which is 48 bytes.
    const size_t packedLen = static_cast<size_t>((width + 3) / 4) * ((height + 3) / 4) * kEtc1BlockBytes;
    uint64_t budget = kMaxSoftwareDecodedPixels;
    if (static_cast<size_t>(dataLen) - kPkmContainerHeaderSize < packedLen || !spendSoftwarePixels(budget, width, height))
        return false;

    const size_t outLen = static_cast<size_t>(width) * height * 3;
    MallocBuffer out(static_cast<unsigned char*>(std::malloc(outLen)));
    if (!out || etc1DecodeImage(data + kPkmContainerHeaderSize, out.get(), width, height, width * 3) != 0)
        return false;
    // The old data is released only after the decode has succeeded.
    releaseData();
    _width = static_cast<int>(width);
    _height = static_cast<int>(height);
    // A PKM image is always decoded in software to RGB888, whatever the GPU supports.
    _renderFormat = PixelFormat::RGB888;
    setSingleLevel(out.release(), outLen);
    return true;
}

namespace {

// The common walk of DDS and KTX: levels of 4 x 4 blocks, halving down to
// 1 x 1 (a side that reaches 0 counts as 1; both at 0 end the chain).
struct BlockChain {
    uint32_t width;
    uint32_t height;
    uint32_t levelCount;
    BlockLevels layout;
    const unsigned char* payload;
    size_t payloadLen;
};

// Visits each level as (index, width, height, packed offset, packed size);
// false when a level does not fit in the payload.
template <class Visit>
bool walkBlockChain(const BlockChain& chain, Visit visit)
{
    uint32_t w = chain.width;
    uint32_t h = chain.height;
    size_t offset = 0;
    for (uint32_t i = 0; i < chain.levelCount && (w || h); ++i) {
        w = std::max(w, 1u);
        h = std::max(h, 1u);
        // Whole 4 × 4 blocks. A DXT1 chain starting at 16 × 4 takes 32, 16, 8, 8 and 8 bytes,
        // ending after 1 × 1 when both sides reach 0.
        const size_t size = static_cast<size_t>((w + 3) / 4) * ((h + 3) / 4) * chain.layout.blockBytes;
        // The first comparison is needed because the gap added after a level can push offset past
        // payloadLen, and then the subtraction would wrap.
        if (offset > chain.payloadLen || chain.payloadLen - offset < size)
            return false;
        visit(i, w, h, offset, size);
        offset += size + chain.layout.gap;
        w >>= 1;
        h >>= 1;
    }
    return true;
}

struct ChainLevels {
    MallocBuffer data;
    size_t dataLen = 0;
    MipmapInfo levels[Image::kMaxMipmaps];
    int count = 0;
    PixelFormat format = PixelFormat::NONE;
};

// Points the levels into a copy of the packed payload when the GPU takes the
// format, else decodes them one after another into one zeroed RGBA buffer.
bool readBlockChain(const BlockChain& chain, bool gpuTakesIt, ChainLevels* out)
{
    if (!isSaneSize(chain.width, chain.height))
        return false;
    if (gpuTakesIt) {
        out->data = copyBytes(chain.payload, chain.payloadLen);
        if (!out->data)
            return false;
        out->dataLen = chain.payloadLen;
        out->format = chain.layout.compressedFormat;
        // Each level points into the copy, and count tracks the last level that fit.
        return walkBlockChain(chain, [&](uint32_t i, uint32_t, uint32_t, size_t offset, size_t size) {
            out->levels[i] = {out->data.get() + offset, static_cast<int>(size)};
            out->count = static_cast<int>(i) + 1;
        });
    }

    size_t decodedLen = 0;
    uint64_t budget = kMaxSoftwareDecodedPixels;
    bool affordable = true;
    // The first walk only checks that every level fits and adds up the decoded size and pixel
    // budget. Nothing is allocated until the whole chain passes.
    const bool fits = walkBlockChain(chain, [&](uint32_t, uint32_t w, uint32_t h, size_t, size_t) {
        // RGBA output is 4 bytes per pixel. A 16 × 4 chain is 64 + 16 + 4 + 2 + 1 = 87 pixels,
        // which is 348 bytes.
        decodedLen += static_cast<size_t>(w) * h * 4;
        // Once a level exceeds the budget, affordable stays false for the rest of the walk.
        affordable = affordable && spendSoftwarePixels(budget, w, h);
    });
    if (!fits || !affordable)
        return false;
    // Zeroed: the decoders leave partial edge blocks untouched.
    out->data.reset(static_cast<unsigned char*>(std::calloc(decodedLen, 1)));
    if (!out->data)
        return false;
    out->dataLen = decodedLen;
    out->format = PixelFormat::RGBA8888;
    // The compressed format picks the decoder, and kind picks its variant.
    const bool s3tc = chain.layout.compressedFormat == PixelFormat::S3TC_DXT1
                      || chain.layout.compressedFormat == PixelFormat::S3TC_DXT3
                      || chain.layout.compressedFormat == PixelFormat::S3TC_DXT5;
    size_t outOffset = 0;
    // The second walk visits the same packed offsets. outOffset lays the decoded levels back to
    // back in the one buffer.
    return walkBlockChain(chain, [&](uint32_t i, uint32_t w, uint32_t h, size_t offset, size_t) {
        unsigned char* level = out->data.get() + outOffset;
        const int iw = static_cast<int>(w);
        const int ih = static_cast<int>(h);
        if (s3tc)
            s3tcDecode(chain.payload + offset, level, iw, ih, chain.layout.kind);
        else
            atitcDecode(chain.payload + offset, level, iw, ih, chain.layout.kind);
        const size_t levelLen = static_cast<size_t>(w) * h * 4;
        out->levels[i] = {level, static_cast<int>(levelLen)};
        outOffset += levelLen;
        out->count = static_cast<int>(i) + 1;
    });
}

} // namespace

bool Image::initWithS3TCData(const unsigned char* data, ssize_t dataLen)
{
    if (!data || dataLen < static_cast<ssize_t>(kDdsHeaderSize))
        return false;
    BlockLevels layout{};
    // The four-character code at byte 84 picks the block size: 8 bytes for DXT1, 16 for DXT3 and
    // DXT5.
    if (std::memcmp(data + 84, "DXT1", 4) == 0)
        layout = {8, 1, PixelFormat::S3TC_DXT1, 0};
    else if (std::memcmp(data + 84, "DXT3", 4) == 0)
        layout = {16, 3, PixelFormat::S3TC_DXT3, 0};
    else if (std::memcmp(data + 84, "DXT5", 4) == 0)
        layout = {16, 5, PixelFormat::S3TC_DXT5, 0};
    else
        return false;

    // DDS stores the height at byte 12 and the width at byte 16. The level count is clamped to
    // 1..16, so 0 reads as a single level.
    const BlockChain chain{readLittleEndian32(data + 16),
                           readLittleEndian32(data + 12),
                           std::clamp<uint32_t>(readLittleEndian32(data + 28), 1, kMaxMipmaps),
                           layout,
                           data + kDdsHeaderSize,
                           static_cast<size_t>(dataLen) - kDdsHeaderSize};
    ChainLevels levels;
    if (!readBlockChain(chain, getGpuSupport().s3tc, &levels))
        return false;
    // Both paths leave one block with the levels pointing into it, hence unpack is false.
    adoptLevels(levels.data.release(), levels.dataLen, levels.levels, levels.count, false);
    _width = static_cast<int>(chain.width);
    _height = static_cast<int>(chain.height);
    _renderFormat = levels.format;
    return true;
}

bool Image::initWithATITCData(const unsigned char* data, ssize_t dataLen)
{
    if (!data || dataLen < static_cast<ssize_t>(kKtxHeaderSize))
        return false;
    BlockLevels layout{};
    // The internal format at byte 28 picks the layout. The 4-byte gap skips each following level's
    // size field, which is never read; the block count alone sets each level's size.
    switch (readLittleEndian32(data + 28)) {
    case kGlAtcRgb:
        layout = {8, 1, PixelFormat::ATC_RGB, kKtxLevelSizeField};
        break;
    case kGlAtcExplicitAlpha:
        layout = {16, 3, PixelFormat::ATC_EXPLICIT_ALPHA, kKtxLevelSizeField};
        break;
    case kGlAtcInterpolatedAlpha:
        layout = {16, 5, PixelFormat::ATC_INTERPOLATED_ALPHA, kKtxLevelSizeField};
        break;
    default:
        return false;
    }
    // The key/value data, then the first level's size field, then its data.
    const size_t keyValueLen = readLittleEndian32(data + 60);
    const size_t headerLen = kKtxHeaderSize + kKtxLevelSizeField;
    // headerLen is 68. The check keeps the payload length below from wrapping.
    if (static_cast<size_t>(dataLen) < headerLen || keyValueLen > static_cast<size_t>(dataLen) - headerLen)
        return false;

    // KTX stores the width at byte 36, the height at byte 40 and the level count at byte 56.
    const BlockChain chain{readLittleEndian32(data + 36),
                           readLittleEndian32(data + 40),
                           std::clamp<uint32_t>(readLittleEndian32(data + 56), 1, kMaxMipmaps),
                           layout,
                           data + headerLen + keyValueLen,
                           static_cast<size_t>(dataLen) - headerLen - keyValueLen};
    ChainLevels levels;
    if (!readBlockChain(chain, getGpuSupport().atitc, &levels))
        return false;
    adoptLevels(levels.data.release(), levels.dataLen, levels.levels, levels.count, false);
    _width = static_cast<int>(chain.width);
    _height = static_cast<int>(chain.height);
    _renderFormat = levels.format;
    return true;
}

} // namespace engine
