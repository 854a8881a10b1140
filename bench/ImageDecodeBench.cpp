// Decodes large PNGs (RGB, RGBA with real alpha, grey with alpha) and a
// large JPEG through Image and through libpng and libjpeg directly, each
// Image decode in turns with the library's, then prints min / median / max
// over the runs of how much slower Image is than the library on its own (the
// target is at most 1.05x).

#include "bench/PairReporter.h"
#include "bench/PairedRuns.h"
#include "engine/renderer/Image.h"

#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <png.h>

#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Every picture is 2048 x 2048, so the RGB buffer holds 2048 * 2048 * 3 = 12,582,912 bytes before
// encoding.
constexpr int kSide = 2048;

using Bytes = std::vector<unsigned char>;

// Smooth gradients with a little noise: compresses like a real picture.
Bytes picture(int components)
{
    Bytes pixels(static_cast<size_t>(kSide) * kSide * components);
    // A fixed seed and the same linear congruential step make every run encode identical bytes, so
    // the files and the ratios stay comparable between runs.
    unsigned seed = 1;
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            for (int c = 0; c < components; ++c) {
                seed = seed * 1103515245u + 12345u;
                // Each channel weights x by c + 1 and y by 3 - c, so the channels drift apart. sin
                // keeps the wave in 27.5..227.5.
                const double wave = 127.5 + 100.0 * std::sin((x * (c + 1) + y * (3 - c)) * 0.004);
                // The noise is (seed >> 16) % 9 - 4, in -4..4. For example, a wave of 227 plus
                // noise 4 gives 231.
                const int value = static_cast<int>(wave) + static_cast<int>((seed >> 16) % 9) - 4;
                // Pixels are interleaved: channel c of pixel (x, y) sits at (y * 2048 + x) *
                // components + c.
                pixels[(static_cast<size_t>(y) * kSide + x) * components + c] =
                    static_cast<unsigned char>(value < 0 ? 0 : value > 255 ? 255 : value);
            }
        }
    }
    return pixels;
}

// Colour from picture() and, last, an alpha channel as sprites have it:
// noise over a gradient, fully transparent holes and opaque patches.
Bytes pictureWithAlpha(int colorComponents)
{
    // The colour comes from picture() with its own seed. The alpha seed below is separate, so the
    // colour matches the opaque files.
    const Bytes color = picture(colorComponents);
    const int components = colorComponents + 1;
    Bytes pixels(static_cast<size_t>(kSide) * kSide * components);
    unsigned seed = 7;
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            const size_t at = static_cast<size_t>(y) * kSide + x;
            for (int c = 0; c < colorComponents; ++c)
                pixels[at * components + c] = color[at * colorComponents + c];
            seed = seed * 1103515245u + 12345u;
            // The image is cut into 128-pixel cells centred at 64, and distance is the squared
            // offset from the cell's centre. At x = y = 0 it is 64 * 64 * 2 = 8192.
            const int cellX = x % 128 - 64;
            const int cellY = y % 128 - 64;
            const int distance = cellX * cellX + cellY * cellY;
            int alpha = (x + y) / 16 % 256 + static_cast<int>((seed >> 16) % 33) - 16;
            // A disc of radius 20 in each cell is fully transparent, and everything beyond radius
            // 60 (the cell corners) is opaque. Only the ring between keeps the noisy diagonal
            // gradient, so the decoder sees all three kinds of alpha.
            if (distance < 20 * 20)
                alpha = 0;
            else if (distance > 60 * 60)
                alpha = 255;
            pixels[at * components + colorComponents] =
                static_cast<unsigned char>(alpha < 0 ? 0 : alpha > 255 ? 255 : alpha);
        }
    }
    return pixels;
}

// Writes an 8-bit, tightly packed image (row stride 0) of the given simplified-API format.
Bytes encodePng(png_uint_32 format, const Bytes& pixels)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = kSide;
    image.height = kSide;
    image.format = format;
    png_alloc_size_t size = 0;
    // The first call, with no buffer, only reports the needed size. The second call writes into a
    // buffer of that size, and resize keeps just the bytes it reports.
    png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
    Bytes out(size);
    png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr);
    out.resize(size);
    return out;
}

// Encodes the RGB picture at quality 90 into a buffer that jpeg_mem_dest allocates, copies it out,
// and frees the buffer with std::free.
Bytes encodeJpeg()
{
    const Bytes pixels = picture(3);
    jpeg_compress_struct info{};
    jpeg_error_mgr error{};
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = kSide;
    info.image_height = kSide;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // Rows are packed at 2048 * 3 bytes, so scanline n starts at n * 6144.
        JSAMPROW row = const_cast<unsigned char*>(pixels.data()) + info.next_scanline * kSide * 3;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    Bytes out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

// Each file is encoded once, on its first call, and kept in a function-local static.
const Bytes& rgbPngFile()
{
    static const Bytes file = encodePng(PNG_FORMAT_RGB, picture(3));
    return file;
}

const Bytes& rgbaPngFile()
{
    static const Bytes file = encodePng(PNG_FORMAT_RGBA, pictureWithAlpha(3));
    return file;
}

const Bytes& greyAlphaPngFile()
{
    static const Bytes file = encodePng(PNG_FORMAT_GA, pictureWithAlpha(1));
    return file;
}

const Bytes& jpegFile()
{
    static const Bytes file = encodeJpeg();
    return file;
}

struct PngSource {
    const unsigned char* data;
    size_t size;
    size_t offset;
};

// offset never passes size, so size - offset cannot wrap. A read past the end goes through
// png_error back to the setjmp in libpngDecode.
void readPng(png_structp png, png_bytep out, png_size_t length)
{
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    if (length > source->size - source->offset)
        png_error(png, "read past the end");
    std::memcpy(out, source->data + source->offset, length);
    source->offset += length;
}

// libpng on its own: the same transformations Image asks for, rows straight
// into one buffer.
unsigned char* libpngDecode(const Bytes& file)
{
    PngSource source{file.data(), file.size(), 0};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // Any libpng error lands here, frees both structs and returns nullptr, which the caller counts
    // as a failed decode.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return nullptr;
    }
    png_set_read_fn(png, &source, readPng);
    png_read_info(png, info);
    // This is a no-op for these 8-bit files, but it matches the transformations Image asks for.
    if (png_get_bit_depth(png, info) == 16)
        png_set_strip_16(png);
    // It must run before png_get_rowbytes, so the row size reflects the transformations. For RGBA
    // this is 2048 * 4 = 8192 bytes.
    png_read_update_info(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    auto* pixels = static_cast<unsigned char*>(std::malloc(rowBytes * height));
    auto* rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * height));
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = pixels + y * rowBytes;
    png_read_image(png, rows);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    std::free(rows);
    return pixels;
}

unsigned char* libjpegDecode(const Bytes& file)
{
    jpeg_decompress_struct info{};
    jpeg_error_mgr error{};
    info.err = jpeg_std_error(&error);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, file.data(), file.size());
    jpeg_read_header(&info, TRUE);
    // Forcing RGB output makes output_components 3, so rowBytes is 2048 * 3.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    const size_t rowBytes = static_cast<size_t>(info.output_width) * info.output_components;
    auto* pixels = static_cast<unsigned char*>(std::malloc(rowBytes * info.output_height));
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = pixels + info.output_scanline * rowBytes;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_destroy_decompress(&info);
    return pixels;
}

// Image's decode of the file in turns with the library's.
template <class LibraryDecode>
void runDecodePairs(benchmark::State& state, const Bytes& file, LibraryDecode libraryDecode)
{
    // failed is shared by both sides across all rounds. The skip is only reported after runPairs
    // returns, so the timing still completes.
    bool failed = false;
    runPairs(
        state,
        [&file, &failed] {
            return timeCall([&file, &failed] {
                auto* image = new engine::Image();
                // Short-circuit: once failed is set, later rounds skip initWithImageData and time
                // only the Image allocation and release.
                failed = failed || !image->initWithImageData(file.data(), static_cast<ssize_t>(file.size()));
                benchmark::DoNotOptimize(image->getData());
                image->release();
            });
        },
        [&file, &failed, &libraryDecode] {
            return timeCall([&file, &failed, &libraryDecode] {
                unsigned char* pixels = libraryDecode(file);
                failed = failed || !pixels;
                benchmark::DoNotOptimize(pixels);
                // Both decoders return malloc'd buffers, so std::free matches them.
                std::free(pixels);
            });
        });
    if (failed)
        state.SkipWithError("a decode failed");
}

// Each format is a separate benchmark, registered below with pairArgs.
void BM_PngRgb(benchmark::State& state)
{
    runDecodePairs(state, rgbPngFile(), libpngDecode);
}

void BM_PngRgba(benchmark::State& state)
{
    runDecodePairs(state, rgbaPngFile(), libpngDecode);
}

void BM_PngGreyAlpha(benchmark::State& state)
{
    runDecodePairs(state, greyAlphaPngFile(), libpngDecode);
}

void BM_Jpeg(benchmark::State& state)
{
    runDecodePairs(state, jpegFile(), libjpegDecode);
}

BENCHMARK(BM_PngRgb)->Apply(pairArgs);
BENCHMARK(BM_PngRgba)->Apply(pairArgs);
BENCHMARK(BM_PngGreyAlpha)->Apply(pairArgs);
BENCHMARK(BM_Jpeg)->Apply(pairArgs);

} // namespace

int main(int argc, char** argv)
{
    // Encodes all four files before any benchmark runs, so encoding time stays out of the first
    // pass's timing.
    rgbPngFile();
    rgbaPngFile();
    greyAlphaPngFile();
    jpegFile();
    // The report's callback prints one ratio line per format, naming Image's side first and the
    // library's second, after all benchmarks have run.
    return runPairedBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        reporter.printRatio("RGB PNG", "BM_PngRgb", "Image / libpng", "Image", "libpng");
        reporter.printRatio("RGBA PNG", "BM_PngRgba", "Image / libpng", "Image", "libpng");
        reporter.printRatio("grey and alpha PNG", "BM_PngGreyAlpha", "Image / libpng", "Image", "libpng");
        reporter.printRatio("JPEG", "BM_Jpeg", "Image / libjpeg", "Image", "libjpeg");
    });
}
