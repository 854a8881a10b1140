// Decodes one large PNG and one large JPEG through Image and through libpng
// and libjpeg directly, then prints how much slower Image is than the
// library on its own (the target is at most 1.05x).

#include "engine/renderer/Image.h"

#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <png.h>

#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kSide = 2048;

using Bytes = std::vector<unsigned char>;

// Smooth gradients with a little noise: compresses like a real picture.
Bytes picture(int components)
{
    Bytes pixels(static_cast<size_t>(kSide) * kSide * components);
    unsigned seed = 1;
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            for (int c = 0; c < components; ++c) {
                seed = seed * 1103515245u + 12345u;
                const double wave = 127.5 + 100.0 * std::sin((x * (c + 1) + y * (3 - c)) * 0.004);
                const int value = static_cast<int>(wave) + static_cast<int>((seed >> 16) % 9) - 4;
                pixels[(static_cast<size_t>(y) * kSide + x) * components + c] =
                    static_cast<unsigned char>(value < 0 ? 0 : value > 255 ? 255 : value);
            }
        }
    }
    return pixels;
}

Bytes encodePng()
{
    const Bytes pixels = picture(3);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = kSide;
    image.height = kSide;
    image.format = PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
    Bytes out(size);
    png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr);
    out.resize(size);
    return out;
}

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
        JSAMPROW row = const_cast<unsigned char*>(pixels.data()) + info.next_scanline * kSide * 3;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    Bytes out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

const Bytes& pngFile()
{
    static const Bytes file = encodePng();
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
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return nullptr;
    }
    png_set_read_fn(png, &source, readPng);
    png_read_info(png, info);
    if (png_get_bit_depth(png, info) == 16)
        png_set_strip_16(png);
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

void decodeThroughImage(benchmark::State& state, const Bytes& file)
{
    for (auto _ : state) {
        auto* image = new engine::Image();
        if (!image->initWithImageData(file.data(), static_cast<ssize_t>(file.size())))
            state.SkipWithError("Image failed to decode");
        benchmark::DoNotOptimize(image->getData());
        image->release();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSide * kSide * 3);
}

void BM_PngImage(benchmark::State& state)
{
    decodeThroughImage(state, pngFile());
}

void BM_PngLibpng(benchmark::State& state)
{
    for (auto _ : state) {
        unsigned char* pixels = libpngDecode(pngFile());
        if (!pixels)
            state.SkipWithError("libpng failed to decode");
        benchmark::DoNotOptimize(pixels);
        std::free(pixels);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSide * kSide * 3);
}

void BM_JpegImage(benchmark::State& state)
{
    decodeThroughImage(state, jpegFile());
}

void BM_JpegLibjpeg(benchmark::State& state)
{
    for (auto _ : state) {
        unsigned char* pixels = libjpegDecode(jpegFile());
        benchmark::DoNotOptimize(pixels);
        std::free(pixels);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSide * kSide * 3);
}

// Interleaved so that both sides of a pair see the same machine state.
BENCHMARK(BM_PngLibpng)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_PngImage)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_JpegLibjpeg)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_JpegImage)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Keeps each benchmark's median time for the ratios printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medians[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
    }

    void printRatio(const char* what, const std::string& ours, const std::string& library) const
    {
        const auto a = medians.find(ours);
        const auto b = medians.find(library);
        if (a == medians.end() || b == medians.end() || b->second <= 0)
            return;
        std::printf("%s: Image / library = %.3fx (%.2f ms against %.2f ms, medians)\n", what, a->second / b->second,
                    a->second, b->second);
    }

    std::map<std::string, double> medians;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    pngFile();
    jpegFile();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("PNG", "BM_PngImage", "BM_PngLibpng");
    reporter.printRatio("JPEG", "BM_JpegImage", "BM_JpegLibjpeg");
    benchmark::Shutdown();
    return 0;
}
