#pragma once

#include "engine/renderer/Image.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine::testing {

using Bytes = std::vector<unsigned char>;

// Images are reference counted; tests hold the one reference.
struct ImageRef {
    Image* image = new Image();
    ~ImageRef() { image->release(); }
    Image* operator->() const { return image; }
};

// A PNG made with libpng. `rows` holds height rows of packed samples as the
// colour type and bit depth lay them out (16-bit samples big-endian).
struct PngSpec {
    int width = 0;
    int height = 0;
    int colorType = 0;
    int bitDepth = 8;
    Bytes rows;
    Bytes palette; // R, G, B per entry
    Bytes transparency; // tRNS entries (palette images)
    bool interlaced = false;
};
Bytes makePng(const PngSpec& spec);
// A side x side RGBA PNG, transparent but for nine-patch marks: opaque runs
// over x = 2..4 of the top row and y = 2..4 of the left column.
Bytes ninePatchPng(int side);

// A baseline JPEG made with libjpeg: components 1 (grey), 3 (RGB input,
// stored as YCbCr) or 4 (CMYK input, stored as CMYK).
Bytes makeJpeg(int width, int height, int components, const Bytes& pixels, int quality = 95);
// A grey JPEG in as few bytes as Huffman coding allows: optimised tables,
// the blocks' first coefficients in one scan and the rest in another, where
// runs of empty blocks cost next to nothing.
Bytes makeLeanJpeg(int width, int height, const Bytes& grey);
// The JPEG with the frame's size in its header replaced.
Bytes withJpegFrameSize(Bytes jpeg, uint16_t width, uint16_t height);

// Deterministic noise, so that compressed fixtures are not trivially small.
Bytes noise(size_t size, unsigned seed);

// The image's data (its first level), as bytes.
Bytes pixelsOf(const Image& image);

// The bytes wrapped in a gzip stream, or in a "TXZ!" container.
Bytes gzipBytes(const Bytes& bytes);
Bytes txzBytes(const Bytes& bytes, uint16_t version = 2);

// Little- and big-endian field writers for container headers.
void putLittle16(Bytes& out, size_t offset, uint32_t value);
void putLittle32(Bytes& out, size_t offset, uint32_t value);
void putBig16(Bytes& out, size_t offset, uint32_t value);
void putBig32(Bytes& out, size_t offset, uint32_t value);
void putText(Bytes& out, size_t offset, const std::string& text);

// a followed by b.
Bytes join(const Bytes& a, const Bytes& b);

// Texture containers around a payload, headers as each format lays them
// out: PVR version 2 (pixel type) and 3 (64-bit format), PKM, DDS (FourCC),
// KTX (internal format; each level gets its size field) and TGA.
constexpr uint64_t kPvr3Rgba8888 = 0x0808080861626772ull;
constexpr uint64_t kPvr3Etc1 = 6;
constexpr uint64_t kPvr3Pvrtc4 = 2;
constexpr uint64_t kPvr3Dxt1 = 7;
Bytes pvr2File(uint32_t width, uint32_t height, uint32_t pixelType, const Bytes& payload);
Bytes pvr3File(uint32_t width, uint32_t height, uint64_t format, uint32_t levels, const Bytes& payload,
               uint32_t flags = 0, const Bytes& metadata = {});
Bytes pkmHeader(uint32_t encodedWidth, uint32_t encodedHeight, uint32_t width, uint32_t height);
Bytes ddsFile(uint32_t width, uint32_t height, uint32_t levels, const char* fourCC, const Bytes& payload);
Bytes ktxFile(uint32_t width, uint32_t height, uint32_t internalFormat, const std::vector<Bytes>& levels,
              const Bytes& keyValues = {});
Bytes tgaFile(unsigned char type, uint16_t width, uint16_t height, unsigned char depth, unsigned char descriptor,
              const Bytes& pixels);

} // namespace engine::testing
