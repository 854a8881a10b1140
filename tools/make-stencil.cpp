// Makes a stencil picture of the colour editor from a text description.
// A stencil is a mask: only its alpha counts, so every pixel is white and
// the statements set alpha. One statement per line ('#' starts a comment):
//   size <width> <height>       the base picture's size (at most 4096)
//   bits <32|24>                RGBA (the default) or RGB without alpha
//   rect <x> <y> <w> <h> <a>    alpha a (0..255) over a rectangle, clipped
//   disc <x> <y> <r> <a>        alpha a within r of the pixel centre (x, y)
//   variant <n>                 also write the picture n times as large
//
// Usage: make-stencil description.txt out
// writes out.png, out.tga (the 3D toolkit's copy of the same picture) and
// outx<n>.png for every variant.

#include "DescriptionReader.h"
#include "PngWriter.h"
#include "TgaWriter.h"

#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Mask {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> alpha;

    void set(int x, int y, uint8_t value)
    {
        if (x >= 0 && y >= 0 && x < width && y < height)
            alpha[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] = value;
    }
};

Mask scaled(const Mask& mask, int factor)
{
    Mask out;
    out.width = mask.width * factor;
    out.height = mask.height * factor;
    out.alpha.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height));
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x)
            out.set(x, y, mask.alpha[static_cast<size_t>(y / factor) * static_cast<size_t>(mask.width)
                                     + static_cast<size_t>(x / factor)]);
    }
    return out;
}

std::vector<unsigned char> rgba(const Mask& mask)
{
    std::vector<unsigned char> pixels(mask.alpha.size() * 4, 255);
    for (size_t i = 0; i < mask.alpha.size(); ++i)
        pixels[i * 4 + 3] = mask.alpha[i];
    return pixels;
}

// RGB without alpha: white where the mask is set, black elsewhere.
bool writeRgbPng(const std::string& path, const Mask& mask)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = false;
    std::vector<unsigned char> row(static_cast<size_t>(mask.width) * 3);
    if (info && !setjmp(png_jmpbuf(png))) {
        png_init_io(png, file);
        png_set_IHDR(png, info, static_cast<png_uint_32>(mask.width), static_cast<png_uint_32>(mask.height), 8,
                     PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_set_compression_level(png, 9);
        png_write_info(png, info);
        for (int y = 0; y < mask.height; ++y) {
            for (int x = 0; x < mask.width; ++x) {
                const uint8_t value =
                    mask.alpha[static_cast<size_t>(y) * static_cast<size_t>(mask.width) + static_cast<size_t>(x)] != 0
                        ? 255
                        : 0;
                for (int c = 0; c < 3; ++c)
                    row[static_cast<size_t>(x) * 3 + static_cast<size_t>(c)] = value;
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
        ok = true;
    }
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0 && ok;
}

bool writePicture(const std::string& base, const Mask& mask, int bits, bool withTga)
{
    const std::vector<unsigned char> pixels = rgba(mask);
    if (bits == 24 ? !writeRgbPng(base + ".png", mask) : !writePng((base + ".png").c_str(), mask.width, mask.height, pixels))
        return false;
    return !withTga || writeTga((base + ".tga").c_str(), mask.width, mask.height, pixels);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s description.txt out\n", argv[0]);
        return 2;
    }
    Mask mask;
    int bits = 32;
    std::vector<int> variants;
    const bool read = readDescription(argv[1], [&](const std::string& statement, std::istringstream& words) {
        if (statement == "size") {
            const bool ok = (words >> mask.width >> mask.height) && mask.width > 0 && mask.height > 0
                            && mask.width <= kLargestSide && mask.height <= kLargestSide;
            if (ok)
                mask.alpha.assign(static_cast<size_t>(mask.width) * static_cast<size_t>(mask.height), 0);
            return ok;
        }
        if (statement == "bits")
            return (words >> bits) && (bits == 24 || bits == 32);
        if (statement == "variant") {
            int factor = 0;
            const bool ok = (words >> factor) && factor >= 2 && factor <= 8;
            if (ok)
                variants.push_back(factor);
            return ok;
        }
        int alpha = -1;
        if (statement == "rect") {
            int x = 0, y = 0, w = 0, h = 0;
            if (mask.alpha.empty() || !(words >> x >> y >> w >> h >> alpha) || alpha < 0 || alpha > 255)
                return false;
            for (int row = y; row < y + h; ++row) {
                for (int column = x; column < x + w; ++column)
                    mask.set(column, row, static_cast<uint8_t>(alpha));
            }
            return true;
        }
        if (statement == "disc") {
            float cx = 0, cy = 0, r = 0;
            if (mask.alpha.empty() || !(words >> cx >> cy >> r >> alpha) || r <= 0 || alpha < 0 || alpha > 255)
                return false;
            for (int row = 0; row < mask.height; ++row) {
                for (int column = 0; column < mask.width; ++column) {
                    const float dx = static_cast<float>(column) + 0.5f - cx;
                    const float dy = static_cast<float>(row) + 0.5f - cy;
                    if (dx * dx + dy * dy <= r * r)
                        mask.set(column, row, static_cast<uint8_t>(alpha));
                }
            }
            return true;
        }
        return false;
    });
    if (!read)
        return 1;
    if (mask.alpha.empty()) {
        std::fprintf(stderr, "%s: no size\n", argv[1]);
        return 1;
    }
    const std::string base = argv[2];
    bool written = writePicture(base, mask, bits, true);
    for (int factor : variants)
        written = written && writePicture(base + "x" + std::to_string(factor), scaled(mask, factor), bits, false);
    if (!written) {
        std::fprintf(stderr, "cannot write %s\n", base.c_str());
        return 1;
    }
    return 0;
}
