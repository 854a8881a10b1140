/*
 * Builds image and container files in memory for the image tests. PNGs come from libpng, JPEGs
 * from libjpeg, and gzip and TXZ envelopes from zlib; PVR, PKM, DDS, KTX and TGA headers are
 * written field by field with the put* helpers. Each builder returns a Bytes vector. Encoder
 * failures surface as gtest expectations, so a broken fixture fails the calling test but still
 * returns whatever bytes were produced. withJpegFrameSize and noise shape inputs for the oversize
 * and truncation tests.
 */
#include "tests/engine/renderer/ImageFixtures.h"

#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>

namespace engine::testing {

namespace {

// libpng's write callback: appends each block libpng emits to the Bytes vector registered as the
// io pointer in writePng.
void appendToBytes(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Flush callback with nothing to do, since the output only lives in memory.
void flushNothing(png_structp) {}

// Plain data only: libpng may longjmp back into writePng.
struct PngWriteState {
    png_structp png;
    png_infop info;
    // Row pointers come from malloc so the error branch can release them with free. They are null
    // until allocated, because makePng value-initialises the state.
    png_bytep* rows;
};

// The structs and row pointers go into the caller's state before any libpng call can longjmp.
// Non-volatile locals changed after setjmp are indeterminate after a longjmp, so the error branch
// reads them from that state instead.
bool writePng(const PngSpec& spec, Bytes* out, PngWriteState* state)
{
    state->png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    state->info = png_create_info_struct(state->png);
    // Any later libpng error jumps back here: the structs are destroyed, the rows freed and false
    // returned.
    if (setjmp(png_jmpbuf(state->png))) {
        png_destroy_write_struct(&state->png, &state->info);
        std::free(state->rows);
        return false;
    }
    png_set_write_fn(state->png, out, appendToBytes, flushNothing);
    png_set_IHDR(state->png, state->info, spec.width, spec.height, spec.bitDepth, spec.colorType,
                 spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // The palette holds R, G, B per entry, so 6 bytes give 2 entries.
    if (!spec.palette.empty())
        png_set_PLTE(state->png, state->info, reinterpret_cast<png_const_colorp>(spec.palette.data()),
                     static_cast<int>(spec.palette.size() / 3));
    if (!spec.transparency.empty())
        png_set_tRNS(state->png, state->info, spec.transparency.data(), static_cast<int>(spec.transparency.size()),
                     nullptr);
    png_write_info(state->png, state->info);
    // Each row gets an equal share of spec.rows: a 9 x 7 RGB image with 189 bytes gets 27 per row.
    // The caller must pack samples as the colour type and bit depth require.
    const size_t rowBytes = spec.rows.size() / spec.height;
    state->rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * spec.height));
    for (int y = 0; y < spec.height; ++y)
        state->rows[y] = const_cast<unsigned char*>(spec.rows.data()) + y * rowBytes;
    // png_write_image runs the interlace passes itself when interlacing was requested in the
    // header.
    png_write_image(state->png, state->rows);
    png_write_end(state->png, state->info);
    png_destroy_write_struct(&state->png, &state->info);
    std::free(state->rows);
    return true;
}

} // namespace

Bytes makePng(const PngSpec& spec)
{
    Bytes out;
    PngWriteState state{};
    // On a libpng error the test is marked failed, and out may hold a partial file.
    EXPECT_TRUE(writePng(spec, &out, &state));
    return out;
}

Bytes ninePatchPng(int side)
{
    PngSpec spec;
    spec.width = side;
    spec.height = side;
    spec.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            // Every pixel is black, so only alpha tells marks apart. The corner pixel (0, 0)
            // belongs to neither run.
            const bool mark = (y == 0 && x >= 2 && x <= 4) || (x == 0 && y >= 2 && y <= 4);
            spec.rows.insert(spec.rows.end(), {0, 0, 0, static_cast<unsigned char>(mark ? 255 : 0)});
        }
    }
    return makePng(spec);
}

namespace {

// Encodes the rows with the library's defaults, adjusted by `tune` before
// the compression starts.
template <class Tune>
Bytes encodeJpeg(int width, int height, int components, const Bytes& pixels, Tune tune)
{
    jpeg_compress_struct info{};
    jpeg_error_mgr error{};
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // jpeg_mem_dest allocates and grows buffer with malloc. size holds the final length once
    // compression finishes, and the caller must free the buffer.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = width;
    info.image_height = height;
    info.input_components = components;
    // in_color_space must be set before jpeg_set_defaults, which derives the stored colour space
    // from it: grey stays grey and RGB becomes YCbCr.
    info.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 3 ? JCS_RGB : JCS_CMYK;
    jpeg_set_defaults(&info);
    // Tuning runs after the defaults so they cannot overwrite it.
    tune(info);
    jpeg_start_compress(&info, TRUE);
    const size_t rowBytes = static_cast<size_t>(width) * components;
    // Feeds one row per call, taking width * components bytes from pixels for each scanline.
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<unsigned char*>(pixels.data()) + info.next_scanline * rowBytes;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // The encoder's buffer is copied out and then freed, so only the vector owns the result.
    Bytes out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

} // namespace

Bytes makeJpeg(int width, int height, int components, const Bytes& pixels, int quality)
{
    // force_baseline TRUE keeps quantisation values within the baseline range at any quality.
    return encodeJpeg(width, height, components, pixels, [&](jpeg_compress_struct& info) {
        if (components == 4)
            jpeg_set_colorspace(&info, JCS_CMYK);
        jpeg_set_quality(&info, quality, TRUE);
    });
}

Bytes makeLeanJpeg(int width, int height, const Bytes& grey)
{
    // Two scans of the one component. The first codes only coefficient 0 (Ss = Se = 0); the second
    // codes 1 to 63, with no successive approximation. A custom scan list like this makes libjpeg
    // write a progressive file.
    const jpeg_scan_info scans[2] = {{1, {0}, 0, 0, 0, 0}, {1, {0}, 1, 63, 0, 0}};
    return encodeJpeg(width, height, 1, grey, [&](jpeg_compress_struct& info) {
        // Huffman tables are built from this image's statistics instead of the standard ones.
        info.optimize_coding = TRUE;
        info.scan_info = scans;
        info.num_scans = 2;
    });
}

Bytes withJpegFrameSize(Bytes jpeg, uint16_t width, uint16_t height)
{
    // The frame header: its marker, length, precision, height and width.
    for (size_t i = 2; i + 8 < jpeg.size(); ++i) {
        // 0xC0 opens a baseline frame and 0xC2 a progressive one. Two length bytes and a precision
        // byte follow the marker, so height sits at i + 5 and width at i + 7. The loop bound keeps
        // width's low byte at i + 8 inside the vector. Only the first match is rewritten, and a
        // file without one comes back unchanged.
        if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2)) {
            putBig16(jpeg, i + 5, height);
            putBig16(jpeg, i + 7, width);
            break;
        }
    }
    return jpeg;
}

Bytes noise(size_t size, unsigned seed)
{
    Bytes out(size);
    for (unsigned char& b : out) {
        // A linear congruential step. The byte comes from bits 16 to 23, because the low bits of
        // such a generator repeat with short periods.
        seed = seed * 1103515245u + 12345u;
        b = static_cast<unsigned char>(seed >> 16);
    }
    return out;
}

Bytes pixelsOf(const Image& image)
{
    // An image without data gives an empty vector.
    return Bytes(image.getData(), image.getData() + image.getDataLen());
}

Bytes gzipBytes(const Bytes& bytes)
{
    z_stream stream{};
    // 15 + 16: gzip header and trailer.
    EXPECT_EQ(deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // deflateBound is zlib's worst case for this stream. With 32 bytes spare, one deflate call
    // with Z_FINISH can end the stream, which the next expectation checks.
    Bytes out(deflateBound(&stream, bytes.size()) + 32);
    stream.next_in = const_cast<Bytef*>(bytes.data());
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    // Trims the buffer to what deflate actually wrote.
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

Bytes txzBytes(const Bytes& bytes, uint16_t version)
{
    // compress() writes a zlib stream and replaces packedLen with the length it used.
    uLongf packedLen = compressBound(bytes.size());
    Bytes packed(packedLen);
    EXPECT_EQ(compress(packed.data(), &packedLen, bytes.data(), bytes.size()), Z_OK);
    // A 16-byte header: the text at 0, a 16-bit zero at 4, the version at 6, zeros at 8 to 11 and
    // the unpacked length at 12. The packed bytes follow it.
    Bytes out(16);
    putText(out, 0, "TXZ!");
    putBig16(out, 4, 0);
    putBig16(out, 6, version);
    putBig32(out, 12, static_cast<uint32_t>(bytes.size()));
    out.insert(out.end(), packed.begin(), packed.begin() + packedLen);
    return out;
}

// Writes the low 16 bits, least significant byte first. at() throws std::out_of_range when the
// field runs past the vector.
void putLittle16(Bytes& out, size_t offset, uint32_t value)
{
    out.at(offset) = value & 0xFF;
    out.at(offset + 1) = (value >> 8) & 0xFF;
}

// Writes the low half first, so 0x11223344 becomes 44 33 22 11.
void putLittle32(Bytes& out, size_t offset, uint32_t value)
{
    putLittle16(out, offset, value & 0xFFFF);
    putLittle16(out, offset + 2, value >> 16);
}

// Writes the most significant byte first, so 0x1234 becomes 12 34.
void putBig16(Bytes& out, size_t offset, uint32_t value)
{
    out.at(offset) = (value >> 8) & 0xFF;
    out.at(offset + 1) = value & 0xFF;
}

void putBig32(Bytes& out, size_t offset, uint32_t value)
{
    putBig16(out, offset, value >> 16);
    putBig16(out, offset + 2, value & 0xFFFF);
}

// Copies the characters without a terminator; the caller must size the vector.
void putText(Bytes& out, size_t offset, const std::string& text)
{
    for (size_t i = 0; i < text.size(); ++i)
        out.at(offset + i) = static_cast<unsigned char>(text[i]);
}

Bytes join(const Bytes& a, const Bytes& b)
{
    Bytes out = a;
    out.insert(out.end(), b.begin(), b.end());
    return out;
}

Bytes pvr2File(uint32_t width, uint32_t height, uint32_t pixelType, const Bytes& payload)
{
    // A 52-byte header whose first word is its own length. It holds height before width, the pixel
    // type at 16, the payload size at 20, the text at 44 and 1 at 48. Other fields stay zero.
    Bytes header(52, 0);
    putLittle32(header, 0, 52);
    putLittle32(header, 4, height);
    putLittle32(header, 8, width);
    putLittle32(header, 16, pixelType);
    putLittle32(header, 20, static_cast<uint32_t>(payload.size()));
    putText(header, 44, "PVR!");
    putLittle32(header, 48, 1);
    return join(header, payload);
}

Bytes pvr3File(uint32_t width, uint32_t height, uint64_t format, uint32_t levels, const Bytes& payload,
               uint32_t flags, const Bytes& metadata)
{
    // The 64-bit format is split into its low word at 8 and high word at 12. Height precedes
    // width, three 1s fill 32 to 40, and the metadata length at 48 tells how many metadata bytes
    // come before the payload.
    Bytes header(52, 0);
    putText(header, 0, std::string("PVR\x03", 4));
    putLittle32(header, 4, flags);
    putLittle32(header, 8, static_cast<uint32_t>(format));
    putLittle32(header, 12, static_cast<uint32_t>(format >> 32));
    putLittle32(header, 24, height);
    putLittle32(header, 28, width);
    putLittle32(header, 32, 1);
    putLittle32(header, 36, 1);
    putLittle32(header, 40, 1);
    putLittle32(header, 44, levels);
    putLittle32(header, 48, static_cast<uint32_t>(metadata.size()));
    return join(join(header, metadata), payload);
}

Bytes pkmHeader(uint32_t encodedWidth, uint32_t encodedHeight, uint32_t width, uint32_t height)
{
    // A header only, no payload: big-endian encoded sizes at 8 and 10 and picture sizes at 12 and
    // 14.
    Bytes header(16, 0);
    putText(header, 0, "PKM 10");
    putBig16(header, 6, 0);
    putBig16(header, 8, encodedWidth);
    putBig16(header, 10, encodedHeight);
    putBig16(header, 12, width);
    putBig16(header, 14, height);
    return header;
}

Bytes ddsFile(uint32_t width, uint32_t height, uint32_t levels, const char* fourCC, const Bytes& payload)
{
    // A 128-byte header. fourCC is copied up to its terminator, starting at 84.
    Bytes header(128, 0);
    putText(header, 0, "DDS ");
    putLittle32(header, 4, 124);
    putLittle32(header, 12, height);
    putLittle32(header, 16, width);
    putLittle32(header, 28, levels);
    putText(header, 84, fourCC);
    return join(header, payload);
}

Bytes ktxFile(uint32_t width, uint32_t height, uint32_t internalFormat, const std::vector<Bytes>& levels,
              const Bytes& keyValues)
{
    // The identifier fills the first 12 bytes. Fixed words go at 12, 20 and 52, the internal
    // format at 28, the size at 36 and 40, the level count at 56 and the key/value length at 60.
    // The key/values come next, then each level.
    Bytes header(64, 0);
    const Bytes identifier = {0xAB, 'K', 'T', 'X', ' ', '1', '1', 0xBB, 0x0D, 0x0A, 0x1A, 0x0A};
    std::copy(identifier.begin(), identifier.end(), header.begin());
    putLittle32(header, 12, 0x04030201);
    putLittle32(header, 20, 1);
    putLittle32(header, 28, internalFormat);
    putLittle32(header, 36, width);
    putLittle32(header, 40, height);
    putLittle32(header, 52, 1);
    putLittle32(header, 56, static_cast<uint32_t>(levels.size()));
    putLittle32(header, 60, static_cast<uint32_t>(keyValues.size()));
    Bytes file = join(header, keyValues);
    // Each level is written as a 4-byte little-endian size followed by its bytes.
    for (const Bytes& level : levels) {
        Bytes size(4, 0);
        putLittle32(size, 0, static_cast<uint32_t>(level.size()));
        file = join(join(file, size), level);
    }
    return file;
}

Bytes tgaFile(unsigned char type, uint16_t width, uint16_t height, unsigned char depth, unsigned char descriptor,
              const Bytes& pixels)
{
    // An 18-byte header with no ID or colour map, so the pixels follow at once. It holds the image
    // type at 2, little-endian width and height at 12 and 14, bits per pixel at 16 and the
    // descriptor at 17.
    Bytes header(18, 0);
    header[2] = type;
    putLittle16(header, 12, width);
    putLittle16(header, 14, height);
    header[16] = depth;
    header[17] = descriptor;
    return join(header, pixels);
}

} // namespace engine::testing
