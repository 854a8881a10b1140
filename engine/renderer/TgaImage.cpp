/*
 * Turns an in-memory TGA file into a malloc'ed pixel buffer held by a TgaImage record.
 * tgaLoadBuffer checks the 18-byte header and finds the pixels with pixelOffset. Before
 * allocating, it refuses files whose remaining bytes cannot hold the image, then either copies raw
 * pixels or runs decodeRle over the packets. Afterwards 24- and 32-bit pixels are reordered from
 * the file's B, G, R to R, G, B, and top-origin images have their rows reversed, so both origins
 * leave the bottom row first. Every failure past null data returns the record with a status; the
 * record frees whatever pixels it still holds.
 */
#include "engine/renderer/TgaImage.h"

#include "engine/base/ByteOrder.h"
#include "engine/renderer/Image.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace engine {

namespace {

constexpr size_t kHeaderSize = 18;
constexpr unsigned char kTypeColourMapped = 1;
constexpr unsigned char kTypeTrueColour = 2;
constexpr unsigned char kTypeGrey = 3;
constexpr unsigned char kTypeTrueColourRle = 10;
constexpr unsigned char kDescriptorTopOrigin = 0x20;
constexpr unsigned char kRlePacket = 0x80;
// A packet header keeps the pixel count minus one in 7 bits, so one packet covers 1 to 128 pixels.
constexpr size_t kMaxPixelsPerPacket = 128;

bool isTgaPixelDepth(unsigned char depth)
{
    return depth == 8 || depth == 16 || depth == 24 || depth == 32;
}

// Where the pixels start: after the header, the image ID field and any
// colour map block, which some writers add even to true-colour files.
size_t pixelOffset(const unsigned char* data)
{
    const size_t idLength = data[0];
    size_t mapBytes = 0;
    if (data[1] != 0) {
        const size_t entries = readLittleEndian16(data + 5);
        // Example: a map with 256 entries of 24 bits adds 256 x 3 = 768 bytes, so with no ID field
        // the pixels start at 18 + 768 = 786; 15-bit entries round up to 2 bytes each.
        const size_t entryBytes = (static_cast<size_t>(data[7]) + 7) / 8;
        mapBytes = entries * entryBytes;
    }
    return kHeaderSize + idLength + mapBytes;
}

// Decodes run-length packets until every pixel is set; false when the data
// ends first.
bool decodeRle(const unsigned char* data, size_t len, size_t offset, size_t pixelBytes, size_t pixels,
               unsigned char* out)
{
    size_t done = 0;
    while (done < pixels && offset < len) {
        const unsigned char header = data[offset++];
        // The low 7 bits give the length minus one, so 0x83 is a run of 4. Clamping to the pixels
        // still missing keeps a packet that overshoots from writing past out.
        const size_t count = std::min<size_t>((header & 0x7F) + 1, pixels - done);
        // A run packet holds one pixel repeated count times; a raw packet holds count pixels one
        // after another.
        if (header & kRlePacket) {
            if (len - offset < pixelBytes)
                return false;
            for (size_t n = 0; n < count; ++n)
                std::memcpy(out + (done + n) * pixelBytes, data + offset, pixelBytes);
            offset += pixelBytes;
            done += count;
        } else {
            const size_t bytes = count * pixelBytes;
            if (len - offset < bytes)
                return false;
            std::memcpy(out + done * pixelBytes, data + offset, bytes);
            offset += bytes;
            done += count;
        }
    }
    return done == pixels;
}

void swapRedAndBlue(unsigned char* pixels, size_t count, size_t pixelBytes)
{
    // TGA stores colour pixels as B, G, R(, A); swapping bytes 0 and 2 gives R, G, B and leaves
    // the alpha byte in place.
    for (size_t n = 0; n < count; ++n, pixels += pixelBytes)
        std::swap(pixels[0], pixels[2]);
}

void flipRows(unsigned char* pixels, size_t rowBytes, size_t rows)
{
    // Swaps rows from both ends inward: with 3 rows, rows 0 and 2 trade places and row 1 stays.
    // rows must be at least 1, which the loader's zero-height check ensures.
    for (size_t top = 0, bottom = rows - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(pixels + top * rowBytes, pixels + (top + 1) * rowBytes, pixels + bottom * rowBytes);
}

} // namespace

TgaImage::~TgaImage()
{
    std::free(imageData);
}

std::unique_ptr<TgaImage> tgaLoadBuffer(const unsigned char* data, ssize_t len)
{
    if (!data)
        return nullptr;
    auto tga = std::make_unique<TgaImage>();
    // A buffer shorter than the header cannot be read; this shares its status with a failed
    // allocation.
    if (len < static_cast<ssize_t>(kHeaderSize)) {
        tga->status = TgaImage::kHeaderOrMemory;
        return tga;
    }
    // Type, size and depth are stored before the type checks, so a refused record still reports
    // them.
    tga->type = data[2];
    tga->width = static_cast<uint16_t>(readLittleEndian16(data + 12));
    tga->height = static_cast<uint16_t>(readLittleEndian16(data + 14));
    tga->pixelDepth = data[16];
    if (tga->type == kTypeColourMapped) {
        tga->status = TgaImage::kColourMapped;
        return tga;
    }
    if (tga->type != kTypeTrueColour && tga->type != kTypeGrey && tga->type != kTypeTrueColourRle) {
        tga->status = TgaImage::kUnsupported;
        return tga;
    }
    const size_t pixelBytes = tga->pixelDepth / 8;
    if (!isTgaPixelDepth(tga->pixelDepth) || tga->width == 0 || tga->height == 0 || tga->width > Image::kMaxDimension
        || tga->height > Image::kMaxDimension) {
        tga->status = TgaImage::kUnsupported;
        return tga;
    }

    const size_t pixels = static_cast<size_t>(tga->width) * tga->height;
    const size_t total = pixels * pixelBytes;
    const size_t offset = pixelOffset(data);
    const size_t size = static_cast<size_t>(len);
    if (offset > size) {
        tga->status = TgaImage::kReadError;
        return tga;
    }
    // What the bytes left could hold: the whole image uncompressed, or at
    // most 128 pixels for every packet of a header byte and one pixel. A
    // short file never gets to ask for the memory of a large image.
    const size_t remaining = size - offset;
    // Example: a run-length 24-bit file with 400 bytes left holds at most 400 / 4 = 100 packets of
    // 128 pixels, or 38400 bytes, so a 256 x 256 image needing 196608 bytes is refused here.
    const size_t capacity = tga->type == kTypeTrueColourRle
        ? remaining / (1 + pixelBytes) * kMaxPixelsPerPacket * pixelBytes
        : remaining;
    if (capacity < total) {
        tga->status = TgaImage::kReadError;
        return tga;
    }
    tga->imageData = static_cast<unsigned char*>(std::malloc(total));
    if (!tga->imageData) {
        tga->status = TgaImage::kHeaderOrMemory;
        return tga;
    }
    if (tga->type != kTypeTrueColourRle) {
        // Uncompressed pixels are taken as they are; the capacity check has already shown the
        // bytes are present.
        std::memcpy(tga->imageData, data + offset, total);
    } else if (!decodeRle(data, size, offset, pixelBytes, pixels, tga->imageData)) {
        // A stream that ends early is a cut file, not an image with a black tail.
        std::free(tga->imageData);
        tga->imageData = nullptr;
        tga->status = TgaImage::kReadError;
        return tga;
    }

    // Only 24- and 32-bit pixels have separate colour bytes to reorder; 8-bit grey and 16-bit
    // pixels stay as read.
    if (pixelBytes >= 3)
        swapRedAndBlue(tga->imageData, pixels, pixelBytes);
    // Descriptor bit 5 marks rows stored top first; reversing them gives the bottom-first order of
    // files without that bit.
    if (data[17] & kDescriptorTopOrigin) {
        flipRows(tga->imageData, static_cast<size_t>(tga->width) * pixelBytes, tga->height);
        tga->flipped = 1;
    }
    tga->status = TgaImage::kOk;
    return tga;
}

} // namespace engine
